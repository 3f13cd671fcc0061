// JSON laid out exactly as nlohmann's dump(2), for documents that hold one
// long array: the rest is an ordinary json value, the array is written
// element by element to a sink and never held whole.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace sprbank {

// Where the text goes, piece by piece.
using JsonSink = std::function<void(std::string_view)>;

class JsonArrayWriter {
public:
    // An array nested `depth` levels deep (the top level's members are at 1).
    JsonArrayWriter(const JsonSink &out, int depth) : out_(out), depth_(depth) {}

    // The text of `value` as an element of this array, for renderedElement():
    // worth keeping when many elements are alike.
    std::string render(const nlohmann::json &value) const;
    void element(const nlohmann::json &value) { renderedElement(render(value)); }
    void renderedElement(std::string_view rendered);
    // Starts an element that is itself an array; finish it before the next.
    JsonArrayWriter nested();
    // Closes the array ("[]" when it got nothing).
    void finish();

private:
    void next();

    const JsonSink &out_;
    int depth_;
    bool any_ = false;
};

// A document whose top-level member `key` (absent from `doc`) is an array
// given element by element: what comes before the array is written at once,
// the rest, with a newline, by finish().
class JsonDocumentWriter {
public:
    JsonDocumentWriter(JsonSink out, nlohmann::json doc, const std::string &key);
    JsonDocumentWriter(const JsonDocumentWriter &) = delete;
    JsonDocumentWriter &operator=(const JsonDocumentWriter &) = delete;

    JsonArrayWriter &array() { return array_; }
    void finish();

private:
    JsonSink out_;
    std::string tail_;
    JsonArrayWriter array_;
};

}  // namespace sprbank
