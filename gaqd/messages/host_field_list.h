// Named values of one message part, in the order they were set. A message
// has a few dozen fields and is read a dozen times, so a scan over one block
// beats a tree's nodes, each made, compared by name and freed once per
// message. The names are unique: setting a name again replaces its value.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <typename Value>
class HostFieldList {
 public:
  using Entry = std::pair<std::string, Value>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(size_t n) { entries_.reserve(n); }
  iterator erase(iterator at) { return entries_.erase(at); }

  const_iterator find(std::string_view name) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == name) return it;
    }
    return entries_.end();
  }
  iterator find(std::string_view name) {
    return entries_.begin() + (std::as_const(*this).find(name) - entries_.cbegin());
  }
  Value& operator[](std::string_view name) {
    auto it = find(name);
    if (it != entries_.end()) return it->second;
    if (entries_.capacity() == 0) entries_.reserve(kFirstRoom);  // a reply's fields without regrowing
    return entries_.emplace_back(std::string(name), Value{}).second;
  }
  // A name not yet in the list (a layout's fields, each once).
  void AppendNew(std::string_view name, Value value) { entries_.emplace_back(std::string(name), std::move(value)); }

 private:
  static constexpr size_t kFirstRoom = 24;
  std::vector<Entry> entries_;
};
