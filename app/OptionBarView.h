// The strip below the authoring canvas with the project's option buttons (theme, soundtrack, the
// show-titles toggle) and the capacity gauge. It lays them out in a centred row, draws its
// background, composes the two button pictures and passes capacity values on to the gauge; the
// buttons' clicks go to the document through the signals.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

class CapacityView;
class OptionButton;

class OptionBarView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kBackgroundImage = "controlbar_background.png";
    static constexpr const char* kOverlayImage = "controlbar_thumb_overlay.png";
    static constexpr const char* kShowTitlesTitle = "Movie Titles";
    static constexpr int kChildWidth = 200;
    static constexpr int kGap = 10;
    static constexpr int kBarHeight = 44;
    static constexpr QSize kPictureSize{34, 35};

    // ---- Pure geometry ----
    // The left edges of `count` children 200 wide in a row centred with 10-unit gaps.
    static std::vector<int> childPositions(double barWidth, int count);
    // The region of a theme icon drawn into the theme picture: its central 30 x 31, y up.
    static QRectF themeIconRegion(const QSizeF& iconSize);
    // The two button pictures, 34 x 35, finished with the overlay.
    static QImage themePicture(const QImage& icon);
    static QImage soundPicture(const QImage& artwork);

    explicit OptionBarView(QWidget* parent = nullptr);

    void setTheme(const QString& name, const QImage& icon);
    void setSound(const QString& name, const QImage& artwork);
    void setCapacity(double value);
    void setSingleLayer(bool single);
    void setShowMovieTitles(bool show);
    bool bShowMovieTitles() const;

    // The gauge: the anchor of the capacity warning.
    CapacityView* btnCapacity() const { return capacity; }
    OptionButton* btnTheme() const { return theme; }
    OptionButton* btnSound() const { return sound; }
    OptionButton* btnShowTitles() const { return showTitles; }

signals:
    // Each with the button that was pressed, the popup's anchor.
    void optionTheme(QWidget* sender);
    void optionSound(QWidget* sender);
    void optionShowTitles(QWidget* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    OptionButton* theme = nullptr;
    OptionButton* sound = nullptr;
    OptionButton* showTitles = nullptr;
    CapacityView* capacity = nullptr;
};
