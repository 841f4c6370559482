/*
 * Works out the rectangles, in dialog units, of a template's items and of the dialog itself. Items
 * with a rectangle of their own keep it; the automatic ones are sorted into roles and stacked from
 * top to bottom in template order, with push buttons held back for a row at the bottom right. The
 * stacking must be finished before the dialog size is known, and the size before spare height,
 * full widths and the button row can be settled.
 */
#include "platform/window/dialog_layout.h"

#include <algorithm>

#include "platform/window/detail/desktop.h"
#include "platform/window/styles.h"
#include "platform/window/window_class.h"

namespace platform {
namespace {

using detail::EqualNoCase;

// These measures are in dialog units, not pixels; CreateDialogParam scales the finished layout.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kFieldHeight = 14;
constexpr int kButtonHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kCheckHeight = 10;
constexpr int kLabelHeight = 8;
constexpr int kGroupHeader = 11;
constexpr int kGroupIndent = 6;

// The role decides how an automatic item is sized and stacked, whatever its window class.
enum class Role { kLabel, kField, kCheck, kButton, kGroup, kFlexible, kIcon, kBar };

int TextUnits(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mnemonic '&' takes no room and is not counted, while "&&" counts once: "E&xit" is 4
    // characters or 16 units, "R&&D" is 3 or 12.
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    ++n;
  }
  return n * 4;  // the average character is four horizontal units wide
}

Role RoleOf(const DialogItem& item) {
  std::string_view c = item.className;
  uint32_t s = item.style;
  if (EqualNoCase(c, WC_STATIC)) {
    uint32_t type = s & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) return Role::kIcon;
    return Role::kLabel;
  }
  if (EqualNoCase(c, WC_BUTTON)) {
    uint32_t type = s & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return Role::kGroup;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || type == BS_PUSHBOX)
      return Role::kButton;
    // The remaining button types, such as check boxes and radio buttons.
    return Role::kCheck;
  }
  if (EqualNoCase(c, WC_EDIT)) return (s & ES_MULTILINE) ? Role::kFlexible : Role::kField;
  if (EqualNoCase(c, WC_COMBOBOX) || EqualNoCase(c, WC_IPADDRESS) || EqualNoCase(c, DATETIMEPICK_CLASS) ||
      EqualNoCase(c, UPDOWN_CLASS))
    return Role::kField;
  if (EqualNoCase(c, PROGRESS_CLASS) || EqualNoCase(c, WC_SCROLLBAR) || EqualNoCase(c, TOOLBARCLASSNAME) ||
      EqualNoCase(c, STATUSCLASSNAME))
    return Role::kBar;
  // Unknown classes land here too, so a custom control gets the full width and a share of the
  // spare height.
  return Role::kFlexible;
}

int FieldWidth(const DialogItem& item) {
  if (EqualNoCase(item.className, WC_IPADDRESS)) return 70;
  if (EqualNoCase(item.className, DATETIMEPICK_CLASS)) return 70;
  if (EqualNoCase(item.className, UPDOWN_CLASS)) return 11;
  return 80;
}

int MinFlexHeight(const DialogItem& item) {
  if (EqualNoCase(item.className, WC_LISTVIEW)) return 80;
  if (EqualNoCase(item.className, WC_EDIT)) return 40;
  return 50;
}

// An automatic item during the stacking. `index` points back into the template's items; `cx` of a
// full-width item stays 0 until the dialog width is known.
struct Placed {
  size_t index;
  Role role;
  int x, y, cx, cy;
  bool fullWidth = false;
  int indent = 0;
  bool flexible = false;
};

}  // namespace

DialogLayout LayoutDialog(const DialogTemplate& t) {
  DialogLayout out;
  out.items.resize(t.items.size());
  std::vector<Role> roles(t.items.size());
  int explicitBottom = 0;
  int explicitRight = 0;
  bool anyAuto = false;
  for (size_t i = 0; i < t.items.size(); ++i) {
    roles[i] = RoleOf(t.items[i]);
    if (!t.items[i].rect.IsAuto()) {
      out.items[i] = t.items[i].rect;
      explicitBottom = std::max(explicitBottom, t.items[i].rect.y + t.items[i].rect.cy);
      explicitRight = std::max(explicitRight, t.items[i].rect.x + t.items[i].rect.cx);
    } else {
      anyAuto = true;
    }
  }
  bool sized = !t.rect.IsAuto();
  // With nothing to place, an unsized dialog just wraps its items with a margin to the right and
  // below.
  if (!anyAuto) {
    out.dialog = sized ? t.rect : DlgRect{t.rect.x, t.rect.y, explicitRight + kMargin, explicitBottom + kMargin};
    return out;
  }

  // The label column: as wide as the widest label that has a field beside it.
  int labelColumn = 0;
  // Only a label directly followed by a field counts, both automatic, and a single long label can
  // push the column to 120 units at most. Labels of 16 and 40 units give a column of 40, so fields
  // start 44 units in.
  for (size_t i = 0; i + 1 < t.items.size(); ++i) {
    if (!t.items[i].rect.IsAuto() || !t.items[i + 1].rect.IsAuto()) continue;
    if (roles[i] == Role::kLabel && roles[i + 1] == Role::kField)
      labelColumn = std::max(labelColumn, std::min(TextUnits(t.items[i].text), 120));
  }
  // Fields without a label and check boxes are moved in by this amount as well, which lines them
  // up with the labelled fields.
  int fieldColumn = labelColumn > 0 ? labelColumn + kGap : 0;

  std::vector<Placed> flow;
  std::vector<size_t> buttons;
  struct Group {
    size_t placedIndex;
    int top;
    int indent;
  };
  std::vector<Group> openGroups;
  // Automatic items start below the lowest fixed one, so the two sets do not overlap vertically.
  int y = explicitBottom > 0 ? explicitBottom + kGap : kMargin;
  int indent = 0;
  int contentRight = 0;
  // Ends the innermost open group: the box is stretched to just below its content, the indent from
  // before it is restored and stacking goes on beneath it. Does nothing when no group is open.
  auto closeGroup = [&](int bottom) {
    if (openGroups.empty()) return;
    Placed& g = flow[openGroups.back().placedIndex];
    g.cy = bottom - g.y + 4;
    indent = openGroups.back().indent;
    openGroups.pop_back();
    y = g.y + g.cy + kGap;
  };
  int lastBottom = y;
  for (size_t i = 0; i < t.items.size(); ++i) {
    const DialogItem& item = t.items[i];
    if (!item.rect.IsAuto()) continue;
    Role role = roles[i];
    int left = kMargin + indent;
    switch (role) {
      case Role::kButton: buttons.push_back(i); break;
      case Role::kGroup: {
        // A new group box ends the one before it, so automatic groups do not nest and at most one
        // is open at a time.
        closeGroup(lastBottom);
        // Height and width are placeholders: closeGroup sets the first and the full-width pass the
        // second.
        Placed g{i, role, left, y, 0, 0, true, indent};
        flow.push_back(g);
        openGroups.push_back({flow.size() - 1, y, indent});
        indent += kGroupIndent;
        y += kGroupHeader;
        break;
      }
      case Role::kLabel: {
        bool paired = i + 1 < t.items.size() && t.items[i + 1].rect.IsAuto() && roles[i + 1] == Role::kField;
        if (paired) {
          const DialogItem& field = t.items[i + 1];
          int fw = FieldWidth(field);
          // The 3 units centre the 8-unit label beside its 14-unit field.
          flow.push_back({i, role, left, y + 3, labelColumn, kLabelHeight, false, indent});
          flow.push_back({i + 1, Role::kField, left + fieldColumn, y, fw, kFieldHeight, false, indent});
          contentRight = std::max(contentRight, left + fieldColumn + fw);
          lastBottom = y + kFieldHeight;
          y += kFieldHeight + kGap;
          // The field was placed together with its label, so the loop must not meet it again.
          ++i;
        } else {
          int w = std::max(TextUnits(item.text), 8);
          flow.push_back({i, role, left, y, w, kLabelHeight, false, indent});
          contentRight = std::max(contentRight, left + w);
          lastBottom = y + kLabelHeight;
          y += kLabelHeight + kGap;
        }
        break;
      }
      case Role::kField: {
        int fw = FieldWidth(item);
        flow.push_back({i, role, left + fieldColumn, y, fw, kFieldHeight, false, indent});
        contentRight = std::max(contentRight, left + fieldColumn + fw);
        lastBottom = y + kFieldHeight;
        y += kFieldHeight + kGap;
        break;
      }
      case Role::kCheck: {
        int w = TextUnits(item.text) + 16;
        flow.push_back({i, role, left + fieldColumn, y, w, kCheckHeight, false, indent});
        contentRight = std::max(contentRight, left + fieldColumn + w);
        lastBottom = y + kCheckHeight;
        y += kCheckHeight + kGap;
        break;
      }
      case Role::kIcon:
        flow.push_back({i, role, left, y, 21, 20, false, indent});
        contentRight = std::max(contentRight, left + 21);
        lastBottom = y + 20;
        y += 20 + kGap;
        break;
      case Role::kBar:
        flow.push_back({i, role, left, y, 0, 10, true, indent});
        lastBottom = y + 10;
        y += 10 + kGap;
        break;
      case Role::kFlexible: {
        int h = MinFlexHeight(item);
        Placed p{i, role, left, y, 0, h, true, indent};
        p.flexible = true;
        flow.push_back(p);
        lastBottom = y + h;
        y += h + kGap;
        break;
      }
    }
  }
  while (!openGroups.empty()) closeGroup(lastBottom);
  int flowBottom = std::max(lastBottom, explicitBottom);

  int buttonRowWidth = 0;
  std::vector<int> buttonWidths;
  for (size_t b : buttons) {
    int w = std::max(kButtonWidth, TextUnits(t.items[b].text) + 12);
    buttonWidths.push_back(w);
    // The gap goes before every button but the first: two of 50 units make a row of 104.
    buttonRowWidth += w + (buttonRowWidth ? kGap : 0);
  }

  int width, height;
  if (sized) {
    width = t.rect.cx;
    height = t.rect.cy;
  } else {
    width = std::max({contentRight + kMargin, buttonRowWidth + 2 * kMargin, explicitRight + kMargin, 120});
    // Tests for full width, so bars and group boxes also raise the minimum width to 200, not just
    // items that can grow.
    bool anyFlexible = std::any_of(flow.begin(), flow.end(), [](const Placed& p) { return p.fullWidth; });
    if (anyFlexible) width = std::max(width, 200);
    height = flowBottom + kMargin + (buttons.empty() ? 0 : kButtonHeight + kGap);
  }

  // Spare height goes to the flexible items, in equal shares.
  int buttonTop = height - kMargin - kButtonHeight;
  // Room left between the stacked items and the button row, or the bottom margin if there are no
  // buttons. Negative when the given size is too small.
  int available = (buttons.empty() ? height - kMargin : buttonTop - kGap) - flowBottom;
  int flexCount = static_cast<int>(std::count_if(flow.begin(), flow.end(), [](const Placed& p) { return p.flexible; }));
  if (sized && flexCount > 0 && available != 0) {
    // Spare height is shared out; missing height is taken back, each keeping 20 units.
    int share = available / flexCount;
    // The smallest flexible item limits the cut for all of them. With heights 50 and 80 and 100
    // units missing, the share of -50 is raised to -30, leaving 20 and 50.
    if (share < 0) {
      for (const Placed& p : flow)
        if (p.flexible) share = std::max(share, 20 - p.cy);
    }
    // Sums up the growth so far, so that items further down move by what those above them gained
    // or lost.
    int shift = 0;
    for (Placed& p : flow) {
      p.y += shift;
      if (p.flexible) {
        p.cy += share;
        shift += share;
      }
    }
    // Group boxes grow with what they enclose.
    for (Placed& g : flow) {
      if (g.role != Role::kGroup) continue;
      int bottom = g.y;
      for (const Placed& p : flow)
        if (p.index > g.index && p.indent > g.indent && p.role != Role::kGroup) bottom = std::max(bottom, p.y + p.cy);
      g.cy = bottom - g.y + 4;
    }
  }
  for (Placed& p : flow) {
    // The right side is inset by the same indent as the left. In a dialog 200 wide, an item with
    // indent 6 starts at 13 and gets 200 - 13 - 7 - 6 = 174.
    if (p.fullWidth) p.cx = std::max(width - p.x - kMargin - p.indent, 10);
    out.items[p.index] = {p.x, p.y, p.cx, p.cy};
  }
  // The row ends at the right margin, with the buttons in template order from left to right.
  int bx = width - kMargin - buttonRowWidth;
  // A given size pins the row to the bottom edge; otherwise it follows the content, which comes to
  // the same place since the height was derived from it.
  int by = sized ? buttonTop : flowBottom + kGap;
  for (size_t k = 0; k < buttons.size(); ++k) {
    out.items[buttons[k]] = {bx, by, buttonWidths[k], kButtonHeight};
    bx += buttonWidths[k] + kGap;
  }
  out.dialog = {t.rect.x, t.rect.y, width, height};
  return out;
}

}  // namespace platform
