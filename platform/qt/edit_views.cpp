// Single- and multi-line edits. The text, the selection and every key are the
// model's: the widget shows them and reports selections made with the mouse.
#include <QTextBlock>
#include <QTextCursor>

#include "platform/qt/control_colors.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/native_views.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/qt/text_positions.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Text only ever comes in through the model: no paste menu, no drops, no
// input-method composition past it.
void Seal(QWidget* widget) {
  widget->setContextMenuPolicy(Qt::NoContextMenu);
  widget->setAcceptDrops(false);
  widget->setAttribute(Qt::WA_InputMethodEnabled, false);
}

// EM_GETSEL answers with both ends in one number, the start in the low word and the end in the
// high word: 0x00050002 is the selection from 2 to 5.
std::pair<int, int> ModelSelection(Hwnd hwnd) {
  auto packed = static_cast<uintptr_t>(SendMessage(hwnd, EM_GETSEL, 0, 0));
  return {LOWORD(packed), HIWORD(packed)};
}

uint32_t EditColorMessage(uint32_t style, bool enabled) {
  // The system colours read-only and disabled edits as statics.
  return (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
}

}  // namespace

EditView::EditView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QLineEdit(parent)) {
  Seal(widget_);
  // Selected text cannot be dragged out of the widget either.
  widget_->setDragEnabled(false);
  widget_->setFrame((GetWindowStyle(hwnd) & WS_BORDER) || (GetWindowExStyle(hwnd) & WS_EX_CLIENTEDGE));
  // Reports a mouse selection to the model as a posted EM_SETSEL, in the model's text positions
  // rather than the widget's. Changes made by Refresh raise the same signal, and the Syncing test
  // keeps them from being sent back. Without a selection selectionStart gives -1, so the caret
  // serves as both ends.
  QObject::connect(widget_, &QLineEdit::selectionChanged, widget_, [this] {
    if (renderer_.Syncing()) return;
    std::string text = GetWindowText(hwnd_);
    int start = widget_->hasSelectedText() ? widget_->selectionStart() : widget_->cursorPosition();
    int end = widget_->hasSelectedText() ? widget_->selectionEnd() : widget_->cursorPosition();
    renderer_.Input().Post(hwnd_, EM_SETSEL, static_cast<WParam>(ModelPosition(text, start, false)),
                           ModelPosition(text, end, false));
  });
  // A caret that moves with nothing selected may raise no selectionChanged, so it is reported here
  // as an empty selection. When text is selected the handler above does the reporting.
  QObject::connect(widget_, &QLineEdit::cursorPositionChanged, widget_, [this](int, int now) {
    if (renderer_.Syncing() || widget_->hasSelectedText()) return;
    int at = ModelPosition(GetWindowText(hwnd_), now, false);
    renderer_.Input().Post(hwnd_, EM_SETSEL, static_cast<WParam>(at), at);
  });
}

void EditView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  uint32_t style = GetWindowStyle(hwnd_);
  std::string text = GetWindowText(hwnd_);
  QString shown = DisplayText(text, false);
  // Setting the text moves the caret and drops the selection, so it is done only on a real
  // difference.
  if (widget_->text() != shown) widget_->setText(shown);
  widget_->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
  widget_->setReadOnly((style & ES_READONLY) != 0);
  widget_->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
  // The selection is applied after the text, because the positions refer to the new text and
  // setText would move the caret again.
  auto [start, end] = ModelSelection(hwnd_);
  int from = DisplayPosition(text, start, false);
  int to = DisplayPosition(text, end, false);
  // An empty range only places the caret. Otherwise the second argument is a length: display
  // positions 2 and 5 become setSelection(2, 3).
  if (from == to) widget_->setCursorPosition(to);
  else widget_->setSelection(from, to - from);
  ApplyControlColors(widget_, AskControlColors(hwnd_, EditColorMessage(style, IsWindowEnabled(hwnd_))), false);
}

MultiLineEditView::MultiLineEditView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QPlainTextEdit(parent)) {
  Seal(widget_);
  // The viewport is a widget of its own that receives the mouse and drop events of the text area,
  // so it is sealed as well.
  Seal(widget_->viewport());
  // The widget keeps no undo history, since its text is replaced from the model in Refresh.
  widget_->setUndoRedoEnabled(false);
  QObject::connect(widget_, &QPlainTextEdit::cursorPositionChanged, widget_, [this] {
    if (renderer_.Syncing()) return;
    std::string text = GetWindowText(hwnd_);
    // The anchor is sent as the start and the caret as the end, so a selection dragged backwards
    // is posted with the larger position first.
    QTextCursor cursor = widget_->textCursor();
    renderer_.Input().Post(hwnd_, EM_SETSEL,
                           static_cast<WParam>(ModelPosition(text, cursor.anchor(), true)),
                           ModelPosition(text, cursor.position(), true));
  });
}

void MultiLineEditView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  uint32_t style = GetWindowStyle(hwnd_);
  std::string text = GetWindowText(hwnd_);
  QString shown = DisplayText(text, true);
  // Replacing the document resets the caret and the scroll position, so equal text is left alone.
  if (widget_->toPlainText() != shown) widget_->setPlainText(shown);
  widget_->setReadOnly((style & ES_READONLY) != 0);
  widget_->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  widget_->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  widget_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  auto [start, end] = ModelSelection(hwnd_);
  QTextCursor cursor(widget_->document());
  // The first setPosition moves anchor and caret together to the start; the second keeps the
  // anchor and moves only the caret, which makes the selection. The widget changes only when the
  // finished cursor is set.
  cursor.setPosition(DisplayPosition(text, start, true));
  cursor.setPosition(DisplayPosition(text, end, true), QTextCursor::KeepAnchor);
  widget_->setTextCursor(cursor);
  // The colours are asked again at each refresh, because the read-only style and the enabled state
  // decide which message asks for them.
  ApplyControlColors(widget_, AskControlColors(hwnd_, EditColorMessage(style, IsWindowEnabled(hwnd_))), false);
}

}  // namespace platform
