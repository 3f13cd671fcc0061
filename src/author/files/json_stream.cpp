// Streamed arrays inside pretty JSON.
#include "sprbank/files/json_stream.h"

namespace sprbank {

// dump lays the value out from column zero, so each line after the first is pushed in to the
// element's depth: 4 spaces at depth 1. Newlines inside strings are escaped by dump, so only
// layout newlines are found.
std::string JsonArrayWriter::render(const nlohmann::json &value) const {
    std::string text = value.dump(2);
    const std::string indent(2 * static_cast<size_t>(depth_ + 1), ' ');
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        text.insert(at + 1, indent);
    return text;
}

// The opening bracket waits for the first element, which lets finish write an empty array as a
// plain [].
void JsonArrayWriter::next() {
    out_(any_ ? ",\n" : "[\n");
    out_(std::string(2 * static_cast<size_t>(depth_ + 1), ' '));
    any_ = true;
}

void JsonArrayWriter::renderedElement(std::string_view rendered) {
    next();
    out_(rendered);
}

// The parent's separator goes out first. Both writers feed the same sink, so the nested one must
// be finished before the parent writes again.
JsonArrayWriter JsonArrayWriter::nested() {
    next();
    return JsonArrayWriter(out_, depth_ + 1);
}

void JsonArrayWriter::finish() {
    if (!any_) return out_("[]");
    out_("\n");
    out_(std::string(2 * static_cast<size_t>(depth_), ' '));
    out_("]");
}

// Writes everything before the array at once and keeps what follows in tail_ for finish. The array
// is the value of a top-level key, hence depth 1: elements indented by 4, the closing bracket by
// 2.
JsonDocumentWriter::JsonDocumentWriter(JsonSink out, nlohmann::json doc, const std::string &key)
    : out_(std::move(out)), array_(out_, 1) {
    // A string no caller writes stands in for the array while the rest is laid out.
    const std::string mark = "\x01 array \x01";
    doc[key] = mark;
    const std::string text = doc.dump(2);
    // The mark is searched for in its dumped form, with escapes and quotes, so that the array
    // replaces the whole string literal.
    const std::string dumped = nlohmann::json(mark).dump();
    const size_t at = text.find(dumped);
    out_(std::string_view(text).substr(0, at));
    tail_ = text.substr(at + dumped.size());
}

void JsonDocumentWriter::finish() {
    array_.finish();
    out_(tail_);
    out_("\n");
}

}  // namespace sprbank
