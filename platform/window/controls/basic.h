// Typed views of the edit, button, combo-box and list-box controls over their
// messages, so window code reads as what it does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/types.h"

namespace platform {

// A copyable view over a handle it does not own. Its const methods promise nothing about the
// control, which setters do change.
class Edit {
 public:
  explicit Edit(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  std::string Text() const;
  void SetText(std::string_view text) const;
  void SetLimit(size_t limit) const;
  size_t Limit() const;
  // Start first, then end, as character positions; equal values mean a caret with nothing
  // selected.
  std::pair<uint32_t, uint32_t> Selection() const;
  void SetSelection(long start, long end) const;
  void ReplaceSelection(std::string_view text) const;
  void SetReadOnly(bool readOnly) const;
  bool IsReadOnly() const;
  char PasswordChar() const;
  bool Modified() const;

 private:
  Hwnd hwnd_;
};

class Button {
 public:
  explicit Button(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  void Click() const;
  // Returns a BST_ value and not a bool: a three-state box can also answer BST_INDETERMINATE.
  uint32_t Check() const;
  void SetCheck(uint32_t check) const;
  bool IsPushed() const;

 private:
  Hwnd hwnd_;
};

class ComboBox {
 public:
  explicit ComboBox(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  // Returns the new item's index, which in a sorted combo box need not be the last; negative on
  // failure.
  int AddString(std::string_view text) const;
  int AddData(uintptr_t data) const;  // owner-drawn without strings
  int InsertString(int index, std::string_view text) const;
  int Count() const;
  int CurSel() const;
  // Selecting from code sends the parent no CBN_SELCHANGE, so callers must do any follow-up work
  // themselves.
  int SetCurSel(int index) const;
  std::string Text(int index) const;
  uintptr_t ItemData(int index) const;
  bool SetItemData(int index, uintptr_t data) const;
  // Matches the whole text and not just a prefix; negative when nothing matches.
  int FindExact(std::string_view text) const;
  void Reset() const;
  bool IsDropped() const;

 private:
  Hwnd hwnd_;
};

class ListBox {
 public:
  explicit ListBox(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  int AddString(std::string_view text) const;
  int AddData(uintptr_t data) const;  // owner-drawn without strings
  int InsertString(int index, std::string_view text) const;
  bool DeleteString(int index) const;
  int Count() const;
  int CurSel() const;
  int SetCurSel(int index) const;
  std::string Text(int index) const;
  // A free value per item for the caller's use. In a control without strings it is the item's only
  // content.
  uintptr_t ItemData(int index) const;
  bool SetItemData(int index, uintptr_t data) const;
  bool IsSelected(int index) const;
  bool SetSel(int index, bool selected) const;
  // Works for single- and multiple-selection list boxes alike; the result is empty when nothing is
  // selected.
  std::vector<int> SelectedItems() const;
  int FindExact(std::string_view text) const;
  void Reset() const;
  int TopIndex() const;

 private:
  Hwnd hwnd_;
};

}  // namespace platform
