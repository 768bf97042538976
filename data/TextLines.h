// Lines of text kept in one block with the end of each: a list of 100 000
// lines costs two allocations, not one per line. The lot list is built in
// it and the list picker shows it without a copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class cTextLines {
 public:
  cTextLines() = default;
  explicit cTextLines(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const auto& line : lines) bytes += line.size();
    Reserve(lines.size(), bytes);
    for (const auto& line : lines) {
      text_ += line;
      EndLine();
    }
  }

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  std::vector<std::string> ToVector() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
    return lines;
  }

  // Building: the characters of a line are appended to Text(), then
  // EndLine() closes it.
  std::string& Text() { return text_; }
  void EndLine() { ends_.push_back(text_.size()); }
  void Reserve(size_t lines, size_t bytes) {
    ends_.reserve(lines);
    text_.reserve(bytes);
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};
