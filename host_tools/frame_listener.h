#pragma once
// A tool window that wants a call after every emulated frame (capture).
class TFrameListener {
 public:
  virtual ~TFrameListener() = default;
  // sound_mixed: the sound device mixed a new frame in this step.
  virtual void FrameDone(bool sound_mixed) = 0;
};
