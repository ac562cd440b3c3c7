#include "SoundView.h"

#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include "FlippedRect.h"
#include "MarlLog.h"
#include "MarlSoundtrackPlayer.h"
#include "NotificationNames.h"
#include "ViewResources.h"
#include "VolumeControl.h"

namespace {

constexpr int kMargin = 10;
constexpr int kTextX = kMargin * 2 + SoundView::kArtworkSide;
constexpr int kTextWidth = 170;
constexpr int kCardWidth = kTextX + kTextWidth + kMargin;
constexpr int kCardHeight = SoundView::kArtworkSide + 2 * kMargin;

QString qstring(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
}

QByteArray bytes(const TagLib::ByteVector& data) {
    return QByteArray(data.data(), qsizetype(data.size()));
}

QByteArray firstPicture(const TagLib::ID3v2::Tag* tag) {
    if (!tag) return {};
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC"))
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            return bytes(picture->picture());
    return {};
}

QByteArray firstPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    return pictures.isEmpty() ? QByteArray() : bytes(pictures.front()->data());
}

// The picture stored in an audio file's tags, in whichever way its format keeps one.
QByteArray embeddedPicture(TagLib::File* file) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return firstPicture(mpeg->ID3v2Tag());
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return firstPicture(aiff->tag());
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return firstPicture(wav->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) return firstPicture(flac->pictureList());
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
        return vorbis->tag() ? firstPicture(vorbis->tag()->pictureList()) : QByteArray();
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        TagLib::MP4::Tag* tag = mp4->tag();
        if (!tag || !tag->contains("covr")) return {};
        const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
        return covers.isEmpty() ? QByteArray() : bytes(covers.front().data());
    }
    return {};
}

TagLib::FileRef openTags(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    return TagLib::FileRef(local.constData(), true, TagLib::AudioProperties::Fast);
}

} // namespace

Rect SoundView::symbolRect(const Rect& frame) {
    return {frame.x + truncate32((frame.width - kSymbolSide) / 2),
            frame.y + truncate32((frame.height - kSymbolSide) / 2), double(kSymbolSide), double(kSymbolSide)};
}

QImage SoundView::fancifyImage(const QImage& source) {
    if (source.isNull()) return {};
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(out.rect());
    // Without a mask the picture shows whole rather than not at all.
    if (const QImage mask = ViewResources::image(kCoverMaskImage); !mask.isNull()) {
        painter.drawImage(whole, mask);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    }
    painter.drawImage(whole, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (const QImage border = ViewResources::image(kCoverBorderImage); !border.isNull())
        painter.drawImage(whole, border);
    return out;
}

SoundView::SoundView(QWidget* parent, std::unique_ptr<SoundtrackPlayer> player_)
    : QWidget(parent), player(player_ ? std::move(player_) : std::make_unique<MarlSoundtrackPlayer>()),
      bHadParent(parent != nullptr) {
    resize(kCardWidth, kCardHeight);

    image = new QWidget(this);
    image->setGeometry(kMargin, kMargin, kArtworkSide, kArtworkSide);
    image->installEventFilter(this);

    QPalette light = palette();
    light.setColor(QPalette::WindowText, Qt::white);
    txtTitle = new QLabel(this);
    txtTitle->setGeometry(kTextX, kMargin + 8, kTextWidth, 20);
    QFont bold = txtTitle->font();
    bold.setBold(true);
    txtTitle->setFont(bold);
    txtTitle->setPalette(light);
    txtArtist = new QLabel(this);
    txtArtist->setGeometry(kTextX, kMargin + 30, kTextWidth, 18);
    light.setColor(QPalette::WindowText, QColor(190, 190, 190));
    txtArtist->setPalette(light);

    volumeControl = new VolumeControl(this);
    volumeControl->setGeometry(kTextX, kMargin + 64, 154, 20);

    btnRemove = new QPushButton(kRemoveTitle, this);
    btnRemove->setFlat(true); // on the card's clear background
    QPalette buttonText = btnRemove->palette();
    buttonText.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    btnRemove->setPalette(buttonText);
    btnRemove->adjustSize();
    btnRemove->move(kTextX, kCardHeight - kMargin - btnRemove->height());
    connect(btnRemove, &QPushButton::clicked, this, &SoundView::removeSound);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    playFinishedToken = center.addObserver(
        notifications::kPlayFinished, static_cast<const SoundtrackPlayer*>(player.get()),
        [this](const Notification&) {
            // The player may tell from a thread of its own; the card
            // changes only on the main thread.
            if (QThread::currentThread() == thread())
                playFinished();
            else
                QMetaObject::invokeMethod(this, &SoundView::playFinished, Qt::QueuedConnection);
        });
    volumeToken =
        center.addObserver(notifications::kVolumeChanged, volumeControl,
                           [this](const Notification&) { player->setVolume(volumeControl->volume()); });
    setSoundtrack(QString());
}

SoundView::~SoundView() {
    playFinishedToken.reset();
    volumeToken.reset();
}

QImage SoundView::coverFor(const QString& path) const {
    const QSize area = image->size();
    QImage cover;
    const TagLib::FileRef file = openTags(path);
    if (!file.isNull()) {
        const QByteArray data = embeddedPicture(file.file());
        if (!data.isEmpty()) cover = QImage::fromData(data);
    }
    if (cover.isNull()) {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
        if (!icon.isNull()) cover = icon.pixmap(area).toImage();
    }
    if (cover.isNull()) cover = ViewResources::image(kEmptyCoverImage);
    if (cover.isNull()) return {};
    return cover.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void SoundView::readNaming(const QString& path) {
    const TagLib::FileRef file = openTags(path);
    if (file.isNull() || !file.tag()) {
        txtTitle->setText(QFileInfo(path).completeBaseName());
        txtArtist->setText(QString());
        return;
    }
    const TagLib::Tag* tag = file.tag();
    QVariantMap details;
    const std::pair<const char*, QString> texts[] = {{"title", qstring(tag->title())},
                                                     {"artist", qstring(tag->artist())},
                                                     {"album", qstring(tag->album())},
                                                     {"genre", qstring(tag->genre())},
                                                     {"comments", qstring(tag->comment())}};
    for (const auto& [key, text] : texts)
        if (!text.isEmpty()) details[key] = text;
    if (tag->year()) details["year"] = tag->year();
    if (tag->track()) details["track number"] = tag->track();
    if (const TagLib::AudioProperties* audio = file.audioProperties())
        details["approximate duration in seconds"] = audio->lengthInMilliseconds() / 1000.0;
    appLog(kFoundDetailsLog, qPrintable(describeMap(details)));
    txtTitle->setText(details.value("title").toString());
    txtArtist->setText(details.value("artist").toString());
}

void SoundView::setSoundtrack(const QString& path) {
    soundtrack = path;
    if (path.isEmpty()) {
        artwork = fancifyImage(ViewResources::image(kEmptyCoverImage));
        txtTitle->setText(kNoSoundtrack);
        txtArtist->setText(QString());
        update();
        return;
    }
    player->loadFile(path);
    artwork = fancifyImage(coverFor(path));
    readNaming(path);
    update();
}

void SoundView::setVolume(double volume) {
    volumeControl->setVolume(volume);
    player->setVolume(volume);
    volumeControl->update();
}

double SoundView::volume() const {
    return volumeControl->volume();
}

QString SoundView::name() const {
    return soundtrack.isEmpty() ? QString(kNoSoundtrack) : txtTitle->text();
}

QString SoundView::artist() const {
    return txtArtist->text();
}

void SoundView::playFinished() {
    bShowStop = false;
    update();
}

void SoundView::takenOut() {
    player->stop();
    NotificationCenter::defaultCenter().post(notifications::kVolumeChanged, this,
                                             {{notifications::kVolumeKey, volumeControl->volume()}});
}

bool SoundView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        const bool hasParent = parentWidget() != nullptr;
        if (bHadParent && !hasParent) takenOut();
        bHadParent = hasParent;
    }
    return QWidget::event(event);
}

bool SoundView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == image) {
        if (event->type() == QEvent::Enter && !soundtrack.isEmpty()) {
            bShowPlay = true;
            update();
        } else if (event->type() == QEvent::Leave) {
            bShowPlay = false;
            appLog("%s", kMouseExitedLog);
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoundView::mousePressEvent(QMouseEvent* event) {
    if (soundtrack.isEmpty() || childAt(event->position().toPoint()) != image) return;
    if (bShowStop) {
        player->stop();
        bShowStop = false;
    } else {
        player->play();
        bShowStop = true;
    }
    update();
}

void SoundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = image->geometry();
    if (!artwork.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(area), artwork);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const char* symbol = bShowStop ? kStopImage : bShowPlay ? kPlayImage : nullptr;
    if (!symbol) return;
    const QImage picture = ViewResources::image(symbol);
    if (picture.isNull()) return;
    const double h = height();
    const Rect frame{double(area.x()), h - area.y() - area.height(), double(area.width()),
                     double(area.height())};
    painter.drawImage(flippedQRect(symbolRect(frame), h), picture);
}
