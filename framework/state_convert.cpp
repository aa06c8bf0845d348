#include "framework/state_convert.h"

#include "framework/text_util.h"

static void WriteItems(const TEmulatorGroupItem& group, bool from_text, TQrWriter& writer) {
  for (auto& child : group.Children) {
    const TEmulatorGroupItem& item = *child;
    switch (item.Kind) {
      case TEmulatorGroupItem::TKind::Empty:
        writer.BeginGroup(item.Name);
        WriteItems(item, from_text, writer);
        writer.EndGroup(item.Name);
        break;
      case TEmulatorGroupItem::TKind::Integer: writer.WriteInteger(item.Name, item.Integer); break;
      case TEmulatorGroupItem::TKind::Boolean: writer.WriteBoolean(item.Name, item.Boolean); break;
      case TEmulatorGroupItem::TKind::Bytes:
        if (!from_text) {
          writer.WriteString(item.Name, item.Bytes);
        } else if (!item.Bytes.empty() && item.Bytes.front() == '"') {
          writer.WriteString(item.Name, UnescapeStateString(item.Bytes));
        } else if (auto value = ParseInteger(item.Bytes)) {
          writer.WriteInteger(item.Name, *value);
        } else {
          writer.WriteString(item.Name, item.Bytes);
        }
        break;
    }
  }
}

void WriteStateTree(const TQrTextReader& reader, TQrWriter& writer) {
  bool from_text = dynamic_cast<const TQrGroupTextReader*>(&reader) != nullptr;
  WriteItems(reader.Root(), from_text, writer);
}
