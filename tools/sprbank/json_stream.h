// JSON laid out exactly as nlohmann's dump(2), for documents that hold one
// long array: the rest is an ordinary json value, the array is written
// element by element and never held whole.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

namespace tool {

class JsonArrayWriter {
public:
    // An array nested `depth` levels deep (the top level's members are at 1).
    JsonArrayWriter(std::ostream &out, int depth) : out_(out), depth_(depth) {}

    // The text of `value` as an element of this array, for element(); worth
    // keeping when many elements are alike.
    std::string render(const nlohmann::json &value) const;
    void element(const nlohmann::json &value) { element(render(value)); }
    void element(const std::string &rendered);
    // Starts an element that is itself an array; finish it before the next.
    JsonArrayWriter nested();
    // Closes the array ("[]" when it got nothing).
    void finish();

private:
    void next();

    std::ostream &out_;
    int depth_;
    bool any_ = false;
};

// A document whose top-level member `key` (absent from `doc`) is an array
// given element by element: what comes before the array is written at once,
// the rest, with a newline, by finish().
class JsonDocumentWriter {
public:
    JsonDocumentWriter(std::ostream &out, nlohmann::json doc, const std::string &key);
    JsonArrayWriter &array() { return array_; }
    void finish();

private:
    std::ostream &out_;
    std::string tail_;
    JsonArrayWriter array_;
};

// Writes `doc` with the array under `key` filled by `write`.
void writeWithArray(std::ostream &out, nlohmann::json doc, const std::string &key,
                    const std::function<void(JsonArrayWriter &)> &write);

}  // namespace tool
