// varnix-cfg: compiles a machine description from its text form into the
// binary ".cfg" form the catalogue reads, and turns a binary one back into text.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/state_convert.h"
#include "framework/stream.h"

// Prints both command forms and returns 2, which tells a bad command line apart from a failed run,
// which returns 1.
static int Usage() {
  std::fprintf(stderr,
               "usage: varnix-cfg compile DESCRIPTION.txt OUTPUT.cfg\n"
               "       varnix-cfg decompile DESCRIPTION.cfg [OUTPUT.txt]\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  try {
    // The input is opened before the command is checked, so a bad command with a missing input
    // file ends as an error, not as usage.
    TFileStream input(argv[2], TFileStream::TMode::Read);
    if (command == "compile" && argc == 4) {
      TQrGroupTextReader reader(&input);
      std::filesystem::path out(argv[3]);
      // Creates any missing folders on the output path before the output file is opened.
      if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
      TSafeFileStream output(argv[3]);
      TQrBinaryWriter writer(&output);
      WriteStateTree(reader, writer);
      // Commit is reached only once the whole tree has been written; an exception before it skips
      // the call.
      output.Commit();
      return 0;
    }
    // The text form is built in memory and goes to the named file when there is one, or else to
    // standard output.
    if (command == "decompile" && (argc == 3 || argc == 4)) {
      TQrGroupBinaryReader reader(&input);
      TMemoryStream text;
      TQrTextWriter writer(&text);
      WriteStateTree(reader, writer);
      if (argc == 4) {
        WriteWholeFile(argv[3], text.Bytes().data(), text.Bytes().size());
      } else {
        std::fwrite(text.Bytes().data(), 1, text.Bytes().size(), stdout);
      }
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnix-cfg: %s\n", e.what());
    return 1;
  }
}
