#pragma once
// Converts a parsed state document into another encoding, keeping the kinds
// the text form can express: quoted strings, integers and hexadecimal blocks.
#include "framework/state_reader.h"
#include "framework/state_writer.h"

// Writes the tree below the reader's root. Text values are typed by their
// form: a quoted text is a string, an integer text an integer, anything
// else a string.
void WriteStateTree(const TQrTextReader& reader, TQrWriter& writer);
