/*
 * Records video through FFmpeg. Open picks the container from the file name (AVI if that fails)
 * and builds the named encoder, one stream, a reusable frame and packet, and a swscale converter
 * from BGR0 to the encoder's pixel format. AddFrame copies a surface into a BGR0 picture, converts
 * it into the frame, sends it to the encoder and drains the finished packets into the file. Close
 * flushes the encoder and writes the trailer. All FFmpeg objects live in TState; a non-null Output
 * is what IsOpen tests, so the size setters refuse changes while it exists. Release frees whatever
 * part of TState was made, both after a failed Open and in Close.
 */
#include "output/video_recorder.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "framework/errors.h"
#include "output/em_surface.h"

// Members left null were never created; Release checks each one.
struct TVideoRecorder::TState {
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVStream* Stream = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  SwsContext* Scaler = nullptr;
  std::vector<uint32_t> Picture;  // BGR0 pixels of the frame size
};

TVideoRecorder::TVideoRecorder() = default;

// A destructor must not throw, so a failure in Close is swallowed and the state is freed by
// Release, which returns at once if Close already reset Output.
TVideoRecorder::~TVideoRecorder() {
  if (IsOpen()) {
    try {
      Close();
    } catch (const std::exception&) {
      Release();
    }
  }
}

// Rounds down to the multiple: 321 with restriction 3 gives 320, and 203 with restriction 2 gives
// 200.
int32_t TVideoRecorder::RoundSize(int32_t value, int32_t restriction) {
  switch (restriction) {
    case 1: return value / 2 * 2;
    case 2: return value / 4 * 4;
    case 3: return value / 8 * 8;
    default: return value;
  }
}

void TVideoRecorder::SetWidth(int32_t value) {
  // The equality test uses the value before rounding, so 321 against a width of 320 still passes
  // and rounds back to 320.
  if (IsOpen() || value <= 0 || value == FrameWidth) return;
  FrameWidth = RoundSize(value, Restriction);
}

void TVideoRecorder::SetHeight(int32_t value) {
  if (IsOpen() || value <= 0 || value == FrameHeight) return;
  FrameHeight = RoundSize(value, Restriction);
}

void TVideoRecorder::SetSizeRestriction(int32_t restriction) {
  // An unknown restriction means no rounding; the current size is then rounded again, so 322 under
  // restriction 2 becomes 320.
  Restriction = restriction < 0 || restriction > 3 ? 0 : restriction;
  FrameWidth = RoundSize(FrameWidth, Restriction);
  FrameHeight = RoundSize(FrameHeight, Restriction);
}

std::vector<std::string> TVideoRecorder::AvailableEncoders() {
  std::vector<std::string> names;
  void* it = nullptr;
  // The opaque iterator walks all codecs in the library; only video encoders are kept.
  while (const AVCodec* codec = av_codec_iterate(&it))
    if (codec->type == AVMEDIA_TYPE_VIDEO && av_codec_is_encoder(codec)) names.push_back(codec->name);
  return names;
}

static std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoder's own pixel format closest to our 32-bit pictures.
static AVPixelFormat ChoosePixelFormat(const AVCodec* codec) {
  // An encoder that lists no formats is given YUV420P.
  if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
  // The outer loop is our preference order, so the first of these the encoder supports wins;
  // otherwise the encoder's first format is used.
  for (AVPixelFormat wanted : {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24,
                               AV_PIX_FMT_GBRP, AV_PIX_FMT_YUV444P})
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == wanted) return wanted;
  return codec->pix_fmts[0];
}

void TVideoRecorder::Open(const std::string& file_name) {
  // Opening again finishes the previous file first.
  if (IsOpen()) Close();
  // Rate becomes the time base denominator, so it must be positive.
  if (Rate <= 0) throw EEmulatorError("Cannot create video stream: frame rate " + std::to_string(Rate));
  Name = file_name;
  Frames = 0;
  Output = std::make_unique<TState>();
  TState& s = *Output;
  try {
    // The muxer is guessed from the file name; if no guess works, AVI is forced.
    int error = avformat_alloc_output_context2(&s.Format, nullptr, nullptr, file_name.c_str());
    if (error < 0 || !s.Format) avformat_alloc_output_context2(&s.Format, nullptr, "avi", file_name.c_str());
    if (!s.Format) throw EEmulatorError("Cannot create AVI file. Disk full or file in use?");
    const AVCodec* codec = avcodec_find_encoder_by_name(Encoder.c_str());
    if (!codec) throw EEmulatorError("Cannot make compressed stream. No such compressor found");
    s.Stream = avformat_new_stream(s.Format, nullptr);
    s.Codec = avcodec_alloc_context3(codec);
    if (!s.Stream || !s.Codec) throw EEmulatorError("Cannot create AVI stream.");
    s.Codec->width = FrameWidth;
    s.Codec->height = FrameHeight;
    // A time base of 1/Rate makes each frame's pts its frame index.
    s.Codec->time_base = AVRational{1, Rate};
    s.Codec->framerate = AVRational{Rate, 1};
    s.Codec->gop_size = 1;  // every frame a key frame
    s.Codec->pix_fmt = ChoosePixelFormat(codec);
    // Containers that need global headers want the encoder's headers in its extradata, not in the
    // stream.
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER) s.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((error = avcodec_open2(s.Codec, codec, nullptr)) < 0)
      throw EEmulatorError("Cannot make compressed stream. " + AvError(error));
    // avformat_write_header may change the stream's time base, which is why WritePackets rescales
    // packet times.
    s.Stream->time_base = s.Codec->time_base;
    if (avcodec_parameters_from_context(s.Stream->codecpar, s.Codec) < 0) throw EEmulatorError("AVIStreamSetFormat Error");
    // Muxers flagged NOFILE do their own I/O, so no file is opened for them.
    if (!(s.Format->oformat->flags & AVFMT_NOFILE) && avio_open(&s.Format->pb, file_name.c_str(), AVIO_FLAG_WRITE) < 0)
      throw EEmulatorError("Cannot create AVI file. Disk full or file in use?");
    if ((error = avformat_write_header(s.Format, nullptr)) < 0)
      throw EEmulatorError("Cannot create AVI stream. " + AvError(error));
    // Format, width and height must be set before av_frame_get_buffer allocates the planes.
    s.Frame = av_frame_alloc();
    s.Packet = av_packet_alloc();
    s.Frame->format = s.Codec->pix_fmt;
    s.Frame->width = FrameWidth;
    s.Frame->height = FrameHeight;
    if (!s.Frame || !s.Packet || av_frame_get_buffer(s.Frame, 0) < 0) throw EEmulatorError("Add Frame Error");
    // Source and target sizes are equal, so the context only converts the pixel format.
    s.Scaler = sws_getContext(FrameWidth, FrameHeight, AV_PIX_FMT_BGR0, FrameWidth, FrameHeight, s.Codec->pix_fmt,
                              SWS_POINT, nullptr, nullptr, nullptr);
    if (!s.Scaler) throw EEmulatorError("Add Frame Error");
    // One 32-bit BGR0 value per pixel, row by row with a stride of FrameWidth.
    s.Picture.assign(size_t(FrameWidth) * size_t(FrameHeight), 0);
  } catch (...) {
    Release();
    std::remove(file_name.c_str());
    Name.clear();
    throw;
  }
}

// Moves every finished packet from the encoder into the file. EAGAIN means the encoder needs more
// input, and EOF ends the drain. Sending a null frame puts the encoder into draining mode, so the
// flush loop runs until EOF.
void TVideoRecorder::WritePackets(bool flush) {
  TState& s = *Output;
  if (flush) avcodec_send_frame(s.Codec, nullptr);
  for (;;) {
    int result = avcodec_receive_packet(s.Codec, s.Packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) throw EEmulatorError("Add Frame Error");
    av_packet_rescale_ts(s.Packet, s.Codec->time_base, s.Stream->time_base);
    s.Packet->stream_index = s.Stream->index;
    if (av_interleaved_write_frame(s.Format, s.Packet) < 0) throw EEmulatorError("Add Frame Error");
  }
}

void TVideoRecorder::AddFrame(const TEmSurface& picture) {
  if (!IsOpen()) throw EEmulatorError("Cannot add frame to AVI. AVI file not created.");
  TState& s = *Output;
  // A picture larger than the frame is clipped; in a smaller one (256x192 into 320x200) the rest
  // stays black from the fill.
  int32_t w = std::min(FrameWidth, picture.Width()), h = std::min(FrameHeight, picture.Height());
  std::fill(s.Picture.begin(), s.Picture.end(), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.Picture[size_t(y) * size_t(FrameWidth) + size_t(x)] = picture.ColorAt(x, y);
  // The encoder may still hold a reference to the frame's buffers, so they are made writable
  // before being overwritten.
  if (av_frame_make_writable(s.Frame) < 0) throw EEmulatorError("Add Frame Error");
  const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(s.Picture.data())};
  // Four bytes per BGR0 pixel.
  int stride[1] = {FrameWidth * 4};
  sws_scale(s.Scaler, source, stride, 0, FrameHeight, s.Frame->data, s.Frame->linesize);
  s.Frame->pts = Frames;
  s.Frame->key_frame = 1;
  s.Frame->pict_type = AV_PICTURE_TYPE_I;
  if (avcodec_send_frame(s.Codec, s.Frame) < 0) throw EEmulatorError("Add Frame Error");
  WritePackets(false);
  // The index advances only after the frame is accepted, so pts stay consecutive.
  ++Frames;
}

void TVideoRecorder::Close() {
  // Errors from the flush and the trailer are only noted, so Release always runs; one error is
  // thrown afterwards.
  if (!IsOpen()) throw EEmulatorError("Cannot close AVI file. AVI file not created.");
  bool ok = true;
  try {
    WritePackets(true);
  } catch (const EEmulatorError&) {
    ok = false;
  }
  if (av_write_trailer(Output->Format) < 0) ok = false;
  Release();
  if (!ok) throw EEmulatorError("Cannot close AVI file. Disk full?");
}

// Each object is freed only if it was created. The pb is closed only when Open opened it
// (non-NOFILE). Resetting Output makes IsOpen false.
void TVideoRecorder::Release() {
  if (!Output) return;
  TState& s = *Output;
  if (s.Scaler) sws_freeContext(s.Scaler);
  if (s.Packet) av_packet_free(&s.Packet);
  if (s.Frame) av_frame_free(&s.Frame);
  if (s.Codec) avcodec_free_context(&s.Codec);
  if (s.Format) {
    if (s.Format->pb && !(s.Format->oformat->flags & AVFMT_NOFILE)) avio_closep(&s.Format->pb);
    avformat_free_context(s.Format);
  }
  Output.reset();
}
