// What the host keeps of each order it gave an id. A segment's ids run one
// after another from its first, so an order's facts are found by their
// place: no search and no tree node per order, and facts stay where they are
// while later orders are added.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

namespace testexchange {

template <typename Facts>
class OrderFactsTable {
 public:
  explicit OrderFactsTable(int64_t firstId = 0) : first_(firstId) {}

  // Gives the next id to an order whose facts these are.
  int64_t Add(Facts facts) {
    facts_.push_back(std::move(facts));
    return first_ + static_cast<int64_t>(facts_.size()) - 1;
  }
  // nullptr: no order has this id.
  Facts* Find(int64_t id) { return Given(id) ? &facts_[Place(id)] : nullptr; }
  const Facts* Find(int64_t id) const { return Given(id) ? &facts_[Place(id)] : nullptr; }
  // The facts of an id given; std::out_of_range for any other.
  Facts& At(int64_t id) { return Given(id) ? facts_[Place(id)] : throw NoOrder(id); }
  const Facts& At(int64_t id) const { return Given(id) ? facts_[Place(id)] : throw NoOrder(id); }

 private:
  bool Given(int64_t id) const { return id >= first_ && id - first_ < static_cast<int64_t>(facts_.size()); }
  size_t Place(int64_t id) const { return static_cast<size_t>(id - first_); }
  static std::out_of_range NoOrder(int64_t id) { return std::out_of_range("no order " + std::to_string(id)); }

  int64_t first_;
  std::deque<Facts> facts_;
};

}  // namespace testexchange
