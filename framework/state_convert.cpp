/*
 * Copies a parsed state tree into any writer, walking the reader's items depth first from the root
 * item at index 0. Integers and booleans keep their kind. Other values pass through their text:
 * from a binary source they are written as plain strings, while from a text source a quoted value
 * is unescaped, an integer text becomes an integer and the rest stays a string.
 */
#include "framework/state_convert.h"

#include "framework/text_util.h"

static void WriteItems(const TQrTextReader& reader, uint32_t group, bool from_text, TQrWriter& writer) {
  for (uint32_t child = reader.Item(group).FirstChild; child; child = reader.Item(child).Next) {
    const TStateItem& item = reader.Item(child);
    const std::string_view name = reader.NameOf(item);
    switch (item.Kind) {
      case TStateItem::TKind::Group:
        writer.BeginGroup(name);
        WriteItems(reader, child, from_text, writer);
        writer.EndGroup(name);
        break;
      case TStateItem::TKind::Integer: writer.WriteInteger(name, static_cast<int32_t>(item.ValueAt)); break;
      case TStateItem::TKind::Boolean: writer.WriteBoolean(name, item.ValueAt != 0); break;
      default: {
        const std::string text = reader.ValueText(item);
        if (!from_text) {
          writer.WriteString(name, text);
        } else if (!text.empty() && text.front() == '"') {
          writer.WriteString(name, UnescapeStateString(text));
        } else if (auto value = ParseInteger(text)) {
          writer.WriteInteger(name, *value);
        } else {
          writer.WriteString(name, text);
        }
        break;
      }
    }
  }
}

void WriteStateTree(const TQrTextReader& reader, TQrWriter& writer) {
  // The reader's dynamic type decides the mode, so only the text parser's raw values are retyped.
  bool from_text = dynamic_cast<const TQrGroupTextReader*>(&reader) != nullptr;
  WriteItems(reader, 0, from_text, writer);
}
