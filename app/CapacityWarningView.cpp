#include "CapacityWarningView.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "Settings.h"
#include "UserGuide.h"
#include "ViewResources.h"

namespace {

constexpr int kMargin = 10;
constexpr int kIconSide = 64;
constexpr int kLinkHeight = 22;

} // namespace

CapacityWarningView::CapacityWarningView(QWidget* parent, const Settings* settings_)
    : QWidget(parent), settings(settings_) {
    resize(kWidth, kHeight);
    img = new QLabel(this);
    img->setGeometry(kMargin, (kHeight - kIconSide) / 2, kIconSide, kIconSide);
    img->setAlignment(Qt::AlignCenter);

    const int textX = kMargin * 2 + kIconSide;
    txt = new QLabel(this);
    txt->setGeometry(textX, kMargin, kWidth - textX - kMargin, kHeight - 2 * kMargin - kLinkHeight);
    txt->setWordWrap(true);
    txt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = txt->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    txt->setPalette(colours);

    btnMoreInfo = new QPushButton(kMoreInfoTitle, this);
    btnMoreInfo->setFlat(true);
    btnMoreInfo->setCursor(Qt::PointingHandCursor);
    QFont link = btnMoreInfo->font();
    link.setUnderline(true);
    btnMoreInfo->setFont(link);
    colours = btnMoreInfo->palette();
    colours.setColor(QPalette::ButtonText, QColor(110, 170, 255));
    btnMoreInfo->setPalette(colours);
    btnMoreInfo->adjustSize();
    btnMoreInfo->move(kWidth - kMargin - btnMoreInfo->width(), kHeight - kMargin - kLinkHeight);
    connect(btnMoreInfo, &QPushButton::clicked, this, &CapacityWarningView::moreInfo);
}

void CapacityWarningView::showMessage(const QString& text, const char* image) {
    txt->setText(text);
    img->setPixmap(QPixmap::fromImage(ViewResources::image(image)));
}

void CapacityWarningView::setInfo(const QString& text) {
    showMessage(text, kInfoImage);
}

void CapacityWarningView::setError(const QString& text) {
    showMessage(text, kErrorImage);
}

void CapacityWarningView::moreInfo() {
    UserGuide::open(settings ? *settings : Settings::standardSettings());
}
