/*
 * Registers one importer and two exporters for the program's own documents. The importer peeks at
 * the stream to tell binary from text, builds the matching group reader over it, refuses a
 * document that is too large or incomplete, and hands the reader to the document's LoadFrom. Each
 * exporter wraps the export stream in a binary or text writer, lets the document write itself
 * through SaveTo, and then calls Commit.
 */
#include "emulator/main_formats.h"

#include "emulator/emulator_document.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

static TImporterRegistration<TEmulatorMainImporter> MainImporter(RankMainImporter, "TEmulatorMainImporter");
static TExporterRegistration<TEmulatorMainBinaryExporter> MainBinary(RankMainBinaryExporter,
                                                                     "TEmulatorMainBinaryExporter");
static TExporterRegistration<TEmulatorMainTextExporter> MainText(RankMainTextExporter, "TEmulatorMainTextExporter");

enum class TDocumentForm { None, Text, Binary };

// Peeks at up to 512 bytes and seeks back to where it started, so later readers see the stream
// unmoved. The first line is cut at "\r\n". For example, "Machine = X\r\n…" is Text because that
// line holds " = ".
static TDocumentForm DocumentForm(TStream& stream) {
  if (HasBinaryStateHeader(stream)) return TDocumentForm::Binary;
  int64_t at = stream.Position();
  char head[512];
  size_t n = stream.Read(head, sizeof head);
  stream.Seek(at);
  std::string_view text(head, n);
  std::string_view first = text.substr(0, text.find("\r\n"));
  // Only a full 512-byte peek with no line end is refused here; a shorter stream without "\r\n" is
  // judged on all of its bytes.
  if (first.size() == text.size() && n == sizeof head) return TDocumentForm::None;  // no line end in sight
  std::string line = Trim(first);
  if (StartsWithText(line, "group")) return TDocumentForm::Text;
  if (line.find(" = ") != std::string::npos) return TDocumentForm::Text;
  return TDocumentForm::None;
}

bool TEmulatorMainImporter::Accept(TStream& stream) { return DocumentForm(stream) != TDocumentForm::None; }

std::unique_ptr<TQrTextReader> TEmulatorMainImporter::ReadDocument(TStream& stream) {
  // Remaining counts from the current position, so the limit applies to what is left to parse and
  // is checked before any reader is built.
  if (stream.Remaining() > MaxDocumentBytes)
    throw EFileRefused("SErrorFileTooLarge", "Document larger than " + std::to_string(MaxDocumentBytes) + " bytes");
  std::unique_ptr<TQrTextReader> reader;
  try {
    // The form is worked out again here rather than taken from Accept, because ImportFrom reaches
    // this method directly. A read error thrown while a reader is being built is reported as a
    // truncated file.
    switch (DocumentForm(stream)) {
      case TDocumentForm::Binary: reader = std::make_unique<TQrGroupBinaryReader>(&stream); break;
      case TDocumentForm::Text: reader = std::make_unique<TQrGroupTextReader>(&stream); break;
      default: throw EEmulatorError("Importer error");
    }
  } catch (const EReadError&) {
    throw EFileRefused("SErrorFileTruncated", "Document ends inside a record");
  }
  // Every document the program writes closes its groups and ends its last
  // line; the machine's groups are checked once the machine is known.
  if (!reader->Complete()) throw EFileRefused("SErrorFileTruncated", "Document ends early");
  return reader;
}

void TEmulatorMainImporter::ImportFrom(TStream& stream, TEmulatorDocument& document) {
  std::unique_ptr<TQrTextReader> reader = ReadDocument(stream);
  document.LoadFrom(*reader);
}

void TEmulatorMainImporter::Import(TDocumentContext& context) {
  // A reference dynamic_cast throws std::bad_cast when the context is not a TEmulatorDocument.
  ImportFrom(Stream(), dynamic_cast<TEmulatorDocument&>(context));
}

void TEmulatorMainBinaryExporter::Export(TDocumentContext& context) {
  TQrBinaryWriter writer(&Stream());
  dynamic_cast<TEmulatorDocument&>(context).SaveTo(writer);
  // Commit comes only after SaveTo returns, so a throwing SaveTo never commits.
  Commit();
}

void TEmulatorMainTextExporter::Export(TDocumentContext& context) {
  TQrTextWriter writer(&Stream());
  dynamic_cast<TEmulatorDocument&>(context).SaveTo(writer);
  Commit();
}
