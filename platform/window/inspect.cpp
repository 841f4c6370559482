/*
 * Writes the state of the process's windows, controls and menus as indented text, one record per
 * line, and parses such text back. InspectDump has each window thread describe its own windows,
 * then adds the sections registered through AddInspectSection. On SIGUSR1 the handler only puts a
 * byte in a pipe; the Watch thread reads it and calls WriteInspectDump, which puts the dump in the
 * folder named by KDP_INSPECT. ParseInspectDump and InspectList undo the quoting and nesting, so a
 * change to the line format has to be made on both sides.
 */
#include "platform/window/inspect.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/kernel/diagnostics.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/drawn_cells.h"
#include "platform/window/controls/listview.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::Kind;

// Fixed width, eight upper-case digits: 255 gives 0x000000FF.
std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

std::string Q(std::string_view s) { return QuoteForTranscript(s); }

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// The kernel keeps this name to 15 characters, so a longer program name appears cut, both in the
// dump header and in the dump's file name.
std::string ProgramName() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name.empty() ? "program" : name;
}

std::string MenuFlags(uint32_t f) {
  std::string out;
  // Puts a comma before each word but the first, so checked and grayed together read
  // "checked,grayed".
  auto add = [&](const char* w) { out += (out.empty() ? "" : ",") + std::string(w); };
  if (f & MF_CHECKED) add("checked");
  if (f & MF_GRAYED) add("grayed");
  if (f & MF_DISABLED) add("disabled");
  if (f & MF_SEPARATOR) add("separator");
  if (f & MF_POPUP) add("popup");
  return out.empty() ? "none" : out;
}

void DumpMenu(std::ostringstream& out, HMenu menu, int depth, const char* kind = "menu item") {
  for (const MenuItemView& v : MenuItems(menu)) {
    // An item that opens a submenu is shown with id=-1, and its own items follow one level deeper
    // under the same kind word.
    out << std::string(depth * 2, ' ') << kind << " id=" << (v.popup ? -1 : static_cast<int>(v.id)) << " text=" << Q(v.text)
        << " flags=" << MenuFlags(v.flags) << "\n";
    if (v.popup) DumpMenu(out, v.popup, depth + 1, kind);
  }
}

// A row's cells: their texts, then the colours each is drawn in and under
// (COLORREF, 0x00BBGGRR), as the owner's custom or owner draw gives them.
void WriteCells(std::ostringstream& out, const std::vector<ListCell>& cells) {
  // Three parallel lists: the k-th entry of fg and of bg belongs to the k-th cell. Texts are
  // quoted, so a comma inside one does not look like a separator.
  out << " cells=";
  for (size_t k = 0; k < cells.size(); ++k) out << (k ? "," : "") << Q(cells[k].text);
  out << " fg=";
  for (size_t k = 0; k < cells.size(); ++k) out << (k ? "," : "") << Hex(cells[k].textColor);
  out << " bg=";
  for (size_t k = 0; k < cells.size(); ++k) out << (k ? "," : "") << Hex(cells[k].backColor);
}

void DumpControl(std::ostringstream& out, Hwnd h, Kind kind, int depth, int maxRows) {
  // One level deeper than the window's own line, so the parser's depth ties these lines to the
  // window above. maxRows limits combo, list box and list view rows, not toolbar buttons, status
  // parts or tabs.
  std::string pad(depth * 2 + 2, ' ');
  switch (kind) {
    case Kind::kComboBox: {
      ComboBox c(h);
      const bool owner = (GetWindowStyle(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
      for (int i = 0; i < c.Count() && i < maxRows; ++i) {
        out << pad << "item index=" << i << " text=" << Q(c.Text(i)) << " data=" << c.ItemData(i);
        if (owner) WriteCells(out, OwnerDrawnItemCells(h, ODT_COMBOBOX, i));
        out << "\n";
      }
      break;
    }
    case Kind::kListBox: {
      ListBox l(h);
      const bool owner = (GetWindowStyle(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
      // An owner-drawn list box without LBS_HASSTRINGS keeps no strings, so the text field is left
      // out and the drawn cells stand in for it.
      const bool strings = !owner || (GetWindowStyle(h) & LBS_HASSTRINGS);
      for (int i = 0; i < l.Count() && i < maxRows; ++i) {
        out << pad << "item index=" << i;
        if (strings) out << " text=" << Q(l.Text(i));
        out << " data=" << l.ItemData(i) << " selected=" << (l.IsSelected(i) ? 1 : 0);
        // What the owner draws, text by text, is what a person reads there.
        if (owner) WriteCells(out, OwnerDrawnItemCells(h, ODT_LISTBOX, i));
        out << "\n";
      }
      break;
    }
    case Kind::kListView: {
      ListView lv(h);
      std::vector<int> order = lv.ColumnOrder();
      for (int c = 0; c < static_cast<int>(order.size()); ++c) {
        // ColumnOrder lists column indexes by display position; this finds where column c stands.
        // With order {2,0,1}, column 0 is at position 1 and column 2 at position 0.
        int at = static_cast<int>(std::find(order.begin(), order.end(), c) - order.begin());
        int arrow = lv.SortArrow(c);
        out << pad << "column index=" << c << " text=" << Q(lv.ColumnText(c)) << " width=" << lv.ColumnWidth(c)
            << " order=" << at << " sort=" << (arrow > 0 ? "up" : arrow < 0 ? "down" : "none")
            << " image=" << lv.HeaderImage(c) << "\n";
      }
      int rows = std::min(lv.ItemCount(), maxRows);
      // Asked in pages, as a paint asks, so a virtual list's cache hints stay small.
      for (int first = 0; first < rows; first += 100) {
        // The last row is inclusive, hence the -1: 250 rows are asked for as 0-99, 100-199 and
        // 200-249.
        for (const ListRow& r : QueryListViewCells(h, first, std::min(rows, first + 100) - 1)) {
          out << pad << "row index=" << r.index << " data=" << r.data << " selected=" << (r.selected ? 1 : 0)
              << " focused=" << (r.focused ? 1 : 0);
          WriteCells(out, r.cells);
          out << "\n";
        }
      }
      break;
    }
    case Kind::kToolbar: {
      int n = static_cast<int>(SendMessage(h, TB_BUTTONCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        TbButton b;
        SendMessage(h, TB_GETBUTTON, static_cast<WParam>(i), reinterpret_cast<LParam>(&b));
        // Separators are skipped but still counted, so index stays the button's real position in
        // the toolbar.
        if (b.fsStyle & TBSTYLE_SEP) continue;
        std::string state;
        auto add = [&](const char* w) { state += (state.empty() ? "" : ",") + std::string(w); };
        if (b.fsState & TBSTATE_ENABLED) add("enabled");
        if (b.fsState & TBSTATE_CHECKED) add("checked");
        if (b.fsState & TBSTATE_PRESSED) add("pressed");
        if (b.fsState & TBSTATE_HIDDEN) add("hidden");
        out << pad << "button index=" << i << " command=" << b.idCommand << " image=" << b.iBitmap
            << " state=" << (state.empty() ? "none" : state) << " tip=" << Q(ToolbarButtonTip(h, b.idCommand)) << "\n";
      }
      break;
    }
    case Kind::kStatusBar: {
      StatusBar sb(h);
      std::vector<int> parts = sb.Parts();
      for (size_t i = 0; i < parts.size(); ++i)
        out << pad << "part index=" << i << " right=" << parts[i] << " text=" << Q(sb.Text(static_cast<int>(i))) << "\n";
      break;
    }
    case Kind::kTab: {
      TabControl tab(h);
      for (int i = 0; i < tab.Count(); ++i) out << pad << "item index=" << i << " text=" << Q(tab.ItemText(i)) << "\n";
      break;
    }
    default: break;
  }
}

std::string ControlFields(Hwnd h, Kind kind) {
  std::ostringstream f;
  uint32_t style = GetWindowStyle(h);
  switch (kind) {
    case Kind::kButton: {
      // Sixteen entries, one for each value the four-bit type mask can give, so the lookup stays
      // in range for styles without a name.
      static const char* types[] = {"push", "default", "check", "autocheck", "radio", "3state", "auto3state",
                                    "group", "user", "autoradio", "pushbox", "ownerdraw", "?", "?", "?", "?"};
      LResult state = SendMessage(h, BM_GETSTATE, 0, 0);
      // The low two bits hold the check state: 0 unchecked, 1 checked, 2 indeterminate.
      f << " type=" << types[style & BS_TYPEMASK] << " check=" << (state & 3) << " pushed=" << ((state & BST_PUSHED) ? 1 : 0);
      break;
    }
    case Kind::kEdit: {
      Edit e(h);
      auto sel = e.Selection();
      f << " readonly=" << ((style & ES_READONLY) ? 1 : 0) << " password=" << (e.PasswordChar() ? 1 : 0)
        << " limit=" << e.Limit() << " selection=" << sel.first << "," << sel.second << " modified=" << (e.Modified() ? 1 : 0)
        << " multiline=" << ((style & ES_MULTILINE) ? 1 : 0);
      break;
    }
    case Kind::kComboBox: {
      ComboBox c(h);
      f << " items=" << c.Count() << " cur=" << c.CurSel() << " dropped=" << (c.IsDropped() ? 1 : 0);
      break;
    }
    case Kind::kListBox: {
      ListBox l(h);
      std::vector<int> sel = l.SelectedItems();
      f << " items=" << l.Count() << " cur=" << l.CurSel() << " top=" << l.TopIndex() << " selected=";
      for (size_t i = 0; i < sel.size(); ++i) f << (i ? "," : "") << sel[i];
      break;
    }
    case Kind::kListView: {
      ListView lv(h);
      std::vector<int> sel = lv.SelectedItems();
      f << " rows=" << lv.ItemCount() << " columns=" << lv.ColumnCount() << " top=" << lv.TopIndex()
        << " perpage=" << lv.CountPerPage() << " focused=" << lv.FocusedItem() << " selected=";
      // At most 200 selected rows are listed, which keeps the line bounded; rows= still gives the
      // full item count, not the selection's.
      for (size_t i = 0; i < sel.size() && i < 200; ++i) f << (i ? "," : "") << sel[i];
      f << " exstyle=" << Hex(lv.ExtendedStyle());
      break;
    }
    case Kind::kProgress: {
      ProgressBar p(h);
      PbRange r = p.Range();
      f << " pos=" << p.Pos() << " range=" << r.iLow << "," << r.iHigh;
      break;
    }
    case Kind::kTab: f << " items=" << TabControl(h).Count() << " cur=" << TabControl(h).CurSel(); break;
    case Kind::kStatic: {
      // The control is asked for the kind of image its style says it holds; a bitmap style asks
      // for a bitmap, other styles for an icon.
      HGdiObj image = static_cast<HGdiObj>(SendMessage(h, STM_GETIMAGE, (style & SS_TYPEMASK) == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON, 0));
      if (image) f << " image=" << Q(DescribeGdiObject(image).image);
      break;
    }
    case Kind::kToolTip: f << " tools=" << SendMessage(h, TTM_GETTOOLCOUNT, 0, 0); break;
    default: break;
  }
  return f.str();
}

void DumpWindow(std::ostringstream& out, Hwnd h, int depth, int maxRows, int* count) {
  // A handle whose window is no longer found adds no line and is not counted.
  auto w = detail::Find(h);
  if (!w) return;
  ++*count;
  Kind kind = w->cls->kind;
  std::string text = GetWindowText(h);
  // Password text is replaced by asterisks of the same length before anything is written, so a
  // dump shows how long it is but not what it says.
  if (kind == Kind::kEdit && Edit(h).PasswordChar()) text.assign(text.size(), '*');
  Hwnd owner = GetWindow(h, GW_OWNER);
  // visible and shown differ for a child of a hidden parent: shown is the window's own WS_VISIBLE
  // bit (1), while visible also depends on its ancestors (0).
  out << std::string(depth * 2, ' ') << "window hwnd=" << Hex(h) << " class=" << Q(GetClassName(h)) << " text=" << Q(text)
      << " id=" << GetDlgCtrlID(h) << " visible=" << (IsWindowVisible(h) ? 1 : 0)
      << " shown=" << ((GetWindowStyle(h) & WS_VISIBLE) ? 1 : 0) << " enabled=" << (IsWindowEnabled(h) ? 1 : 0)
      << " rect=" << RectText(WindowRect(h)) << " style=" << Hex(GetWindowStyle(h)) << " owner=" << Hex(owner)
      << " focus=" << (GetFocus() == h ? 1 : 0);
  // Only windows without a parent and popups can be active, so the field is left out for ordinary
  // children.
  if (!GetParent(h) || (GetWindowStyle(h) & WS_POPUP)) out << " active=" << (GetActiveWindow() == h ? 1 : 0);
  std::string tmpl = DialogTemplateName(h);
  if (!tmpl.empty()) out << " template=" << Q(tmpl) << " modal=" << (IsModalDialog(h) ? 1 : 0);
  out << ControlFields(h, kind) << "\n";
  DumpControl(out, h, kind, depth, maxRows);
  if (HMenu bar = GetMenu(h)) DumpMenu(out, bar, depth + 1);
  // The window's own system menu, once a program has asked for it (its items checked or greyed).
  HMenu systemMenu = 0;
  {
    // The lock covers only the copy of the handle; the menu is walked after it is released.
    std::lock_guard lock(detail::D().mutex);
    systemMenu = w->systemMenu;
  }
  if (systemMenu) DumpMenu(out, systemMenu, depth + 1, "sysmenu item");
  for (Hwnd c : GetChildWindows(h)) DumpWindow(out, c, depth + 1, maxRows, count);
}

// Meant to run on the thread it describes; InspectDump sees to that. Child windows are reached
// through their top-level window, so only the latter's thread is compared.
std::string DumpThread(ThreadId thread, int maxRows, int* count) {
  std::ostringstream out;
  for (Hwnd t : GetTopLevelWindows()) {
    auto w = detail::Find(t);
    if (w && w->thread == thread) DumpWindow(out, t, 0, maxRows, count);
  }
  return out.str();
}

// A named block of lines supplied by the program itself; items is called anew for each dump.
struct InspectSection {
  std::string name;
  std::function<std::vector<std::string>()> items;
};

// Guards the list returned by Sections(), which is built on first use so that a section can be
// added during static initialisation.
std::mutex g_sectionsMutex;
std::vector<InspectSection>& Sections() {
  static std::vector<InspectSection> sections;
  return sections;
}

void DumpSections(std::ostringstream& out) {
  std::vector<InspectSection> sections;
  {
    std::lock_guard lock(g_sectionsMutex);
    // Works on a copy so the callbacks run without the lock and may themselves call
    // AddInspectSection. They run on whichever thread makes the dump, which is Watch for a
    // signalled one.
    sections = Sections();
  }
  for (const InspectSection& section : sections) {
    const std::vector<std::string> items = section.items();
    out << "section name=" << Q(section.name) << " items=" << items.size() << "\n";
    for (size_t i = 0; i < items.size(); ++i) out << "  item index=" << i << " text=" << Q(items[i]) << "\n";
  }
}

// Read end first, write end second. OnSignal writes, Watch reads; both ends stay -1 until the
// service starts.
int g_pipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, which rules out building the dump
// here. write is one of them, and the byte's value does not matter.
void OnSignal(int) {
  char c = 1;
  ssize_t n = write(g_pipe[1], &c, 1);
  (void)n;
}

void Watch() {
  for (;;) {
    char c;
    ssize_t n = read(g_pipe[0], &c, 1);
    if (n <= 0) {
      // An interrupted read is tried again; end of file or another error ends the thread.
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    WriteInspectDump();
  }
}

}  // namespace

std::string InspectDump(int maxRows) {
  std::vector<ThreadId> threads;
  for (Hwnd t : GetTopLevelWindows()) {
    auto w = detail::Find(t);
    // Keeps each thread once, in the order its first top-level window appears, which fixes the
    // order of the output.
    if (w && std::find(threads.begin(), threads.end(), w->thread) == threads.end()) threads.push_back(w->thread);
  }
  std::ostringstream body;
  int count = 0;
  for (ThreadId thread : threads) {
    // The calling thread's windows are dumped directly; queuing the work to itself and then
    // waiting would only run into the timeout.
    if (thread == CurrentThreadId()) {
      body << DumpThread(thread, maxRows, &count);
      continue;
    }
    auto queue = ThreadQueue::Find(thread);
    if (!queue) continue;
    struct Part {
      std::promise<std::pair<std::string, int>> done;
    };
    // Shared with the queued closure, because a slow thread may run it after this function has
    // given up and returned. For the same reason the closure counts into its own n instead of the
    // caller's count.
    auto part = std::make_shared<Part>();
    auto answer = part->done.get_future();
    queue->PushSent([part, thread, maxRows] {
      int n = 0;
      std::string text = DumpThread(thread, maxRows, &n);
      part->done.set_value({std::move(text), n});
    });
    // The limit is per thread, so three that do not answer cost about six seconds. A thread that
    // misses it leaves an answering=0 line in place of its windows.
    if (answer.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      body << "thread id=" << thread << " answering=0\n";
      continue;
    }
    auto [text, n] = answer.get();
    body << text;
    count += n;
  }
  std::ostringstream out;
  // Written after the body because the header carries the total window count.
  out << "kdp-inspect version=1 pid=" << getpid() << " program=" << Q(ProgramName()) << " windows=" << count
      << " cursor=" << Q(CursorName(GetCursor())) << "\n"
      << body.str();
  DumpSections(out);
  return out.str();
}

void AddInspectSection(std::string name, std::function<std::vector<std::string>()> items) {
  std::lock_guard lock(g_sectionsMutex);
  std::vector<InspectSection>& sections = Sections();
  auto it = std::find_if(sections.begin(), sections.end(), [&](const InspectSection& s) { return s.name == name; });
  // An empty function removes the section of that name. A known name gets its function replaced
  // and keeps its place in the dump; a new name goes to the end.
  if (!items) {
    if (it != sections.end()) sections.erase(it);
  } else if (it != sections.end()) {
    it->items = std::move(items);
  } else {
    sections.push_back({std::move(name), std::move(items)});
  }
}

std::vector<InspectRecord> ParseInspectDump(std::string_view text) {
  std::vector<InspectRecord> records;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    InspectRecord r;
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    // Two blanks per level, matching the writers: four leading blanks give depth 2.
    r.depth = static_cast<int>(i / 2);
    size_t word = line.find(' ', i);
    r.kind = std::string(line.substr(i, word == std::string_view::npos ? std::string_view::npos : word - i));
    if (r.kind == "menu" && word != std::string_view::npos) {
      // "menu item ...": the second word belongs to the kind.
      size_t next = line.find(' ', word + 1);
      r.kind = std::string(line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
      word = next;
    }
    i = word == std::string_view::npos ? line.size() : word + 1;
    while (i < line.size()) {
      size_t eq = line.find('=', i);
      if (eq == std::string_view::npos) break;
      size_t blank = line.find(' ', i);
      // Skips a bare word in front of a key. For "sysmenu item id=5" the kind is "sysmenu", "item"
      // is passed over here, and id=5 becomes a field.
      if (blank != std::string_view::npos && blank < eq) {
        i = blank + 1;  // a word without a value
        continue;
      }
      std::string key(line.substr(i, eq - i));
      size_t j = eq + 1;
      std::string value;
      // A value runs to the next blank outside quotes.
      bool quoted = false;
      while (j < line.size() && (quoted || line[j] != ' ')) {
        // Copies an escape as a pair so that an escaped quote does not end the quoted part;
        // decoding waits until the whole value is known.
        if (line[j] == '\\' && quoted && j + 1 < line.size()) {
          value += line[j];
          value += line[j + 1];
          j += 2;
          continue;
        }
        if (line[j] == '"') quoted = !quoted;
        value += line[j++];
      }
      // Only a single quoted string is decoded here. A list such as "a","b" keeps its quotes and
      // escapes for InspectList to split.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"' && value.find("\",\"") == std::string::npos) {
        std::string un;
        for (size_t k = 1; k + 1 < value.size(); ++k) {
          char c = value[k];
          // The bound keeps the closing quote from being taken as an escaped character.
          if (c == '\\' && k + 2 < value.size()) {
            char e = value[++k];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
          }
          un += c;
        }
        value = un;
      }
      r.fields[key] = value;
      i = j + 1;
    }
    records.push_back(std::move(r));
  }
  return records;
}

// Splits on commas outside quotes and decodes quoted items: "a,b","c" gives a,b and c, while 1,2
// gives 1 and 2. An empty value gives an empty list.
std::vector<std::string> InspectList(std::string_view value) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < value.size()) {
    std::string item;
    if (value[i] == '"') {
      ++i;
      while (i < value.size() && value[i] != '"') {
        char c = value[i++];
        if (c == '\\' && i < value.size()) {
          char e = value[i++];
          c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        item += c;
      }
      ++i;
    } else {
      while (i < value.size() && value[i] != ',') item += value[i++];
    }
    out.push_back(item);
    if (i < value.size() && value[i] == ',') ++i;
  }
  return out;
}

// Builds folder/program.pid.inspect, for example notes.42.inspect for program notes with pid 42.
// The pid keeps two running copies of one program apart.
std::string InspectDumpPath(std::string_view folder, std::string_view program, pid_t pid) {
  return std::string(folder) + "/" + std::string(program) + "." + std::to_string(pid) + ".inspect";
}

bool WriteInspectDump() {
  const char* folder = std::getenv("KDP_INSPECT");
  if (!folder || !*folder) return false;
  std::string path = InspectDumpPath(folder, ProgramName(), getpid());
  // Written under a temporary name and then renamed, so a reader waiting for the final name does
  // not meet a file still being written. The inner block closes the stream before the rename.
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      Diagnostic("inspection dump %s cannot be written", temp.c_str());
      return false;
    }
    out << InspectDump();
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    Diagnostic("inspection dump %s cannot be put in place", path.c_str());
    return false;
  }
  return true;
}

void StartInspectionService() {
  static std::once_flag once;
  const char* folder = std::getenv("KDP_INSPECT");
  // Checked ahead of call_once, so a call made while the variable is unset does not use up the
  // single start.
  if (!folder || !*folder) return;
  std::call_once(once, [] {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) {
      Diagnostic("inspection service cannot start (pipe)");
      return;
    }
    // The pipe and its reader come first and the handler last, since a signal may arrive as soon
    // as sigaction returns and OnSignal needs a valid pipe.
    std::thread(Watch).detach();
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls that the signal interrupts resume where possible, instead of failing with
    // EINTR in the program's own code.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
  });
}

// A program asked before it has put its handler in place (it is still
// loading) would be ended by the signal: it is asked only once
// /proc/<pid>/status shows SIGUSR1 among the signals it catches.
namespace {
bool CatchesInspectionSignal(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    // The value is a hexadecimal mask after the seven characters of "SigCgt:", with signal n at
    // bit n-1. Where SIGUSR1 is 10, that is bit 9, so a mask of 0x200 means it is caught.
    const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (caught >> (SIGUSR1 - 1)) & 1ULL;
  }
  // Also the answer when the process does not exist, as its status file cannot be read.
  return false;
}
}  // namespace

// True means the signal was sent, not that the dump is ready; the other process writes it later on
// its own thread.
bool RequestInspection(pid_t pid) { return CatchesInspectionSignal(pid) && kill(pid, SIGUSR1) == 0; }

namespace {
// Listening from the start, so a request that comes before the first window
// finds the handler in place (SIGUSR1 would otherwise end the program).
const bool g_serviceStarted = (StartInspectionService(), true);
}  // namespace

}  // namespace platform
