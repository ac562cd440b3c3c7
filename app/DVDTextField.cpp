#include "DVDTextField.h"

#include <QFocusEvent>
#include <QPainter>
#include <algorithm>

#include "NotificationCenter.h"
#include "NotificationNames.h"

namespace {

// QLineEdit keeps this much room at each side of its text.
constexpr int kHorizontalMargin = 2;

} // namespace

DVDTextField::DVDTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setAlignment(Qt::AlignCenter);
    // Editable by a click, never reached by Tab.
    setFocusPolicy(Qt::ClickFocus);
}

void DVDTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    NotificationCenter::defaultCenter().post(notifications::kDVDTextFieldClicked, this);
}

QRect DVDTextField::textArea() const {
    const QMargins margins = textMargins();
    return contentsRect().marginsRemoved(margins).adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

QString DVDTextField::displayedText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textArea().width()));
}

void DVDTextField::paintEvent(QPaintEvent* event) {
    // While edited the field is a plain line edit; otherwise it shows the text cut at the tail.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.drawText(textArea(), int(alignment()) | Qt::TextSingleLine, displayedText());
}
