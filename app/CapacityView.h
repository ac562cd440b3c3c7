// The capacity gauge of the option bar: an icon for the kind of disc and a bar built from picture
// pieces, filled by the fraction of one disc the project takes, with a tooltip giving what is left.
// A click posts "CapacityClicked" with the option bar (the gauge's parent) as sender.
#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class CapacityView : public QWidget {
    Q_OBJECT

public:
    // State names that pick the pictures.
    static constexpr const char* kSingleLayer = "singlelayer";
    static constexpr const char* kDualLayer = "duallayer";
    static constexpr const char* kChokkas = "chokkas";
    // Picture names; %@ is the state name.
    static constexpr const char* kIconImage = "capacity_icon_%@.png";
    static constexpr const char* kBackgroundImage = "capacity_background.png";
    static constexpr const char* kLeftCapImage = "capacity_%@_leftcap.png";
    static constexpr const char* kMiddleImage = "capacity_%@_middle.png";
    static constexpr const char* kMiddleShadowImage = "capacity_%@_middleshadow.png";
    static constexpr const char* kRightCapImage = "capacity_%@_rightcap.png";
    static constexpr const char* kFullTooltip = "DVD Capacity: 100% Remaining";
    static constexpr const char* kTooltipFormat = "DVD Capacity: %i%% Remaining";

    // One picture drawn at its own size, its left part `sourceWidth` wide (the whole picture but
    // for the last tile of a fill), its bottom left at (x, y) with y up from the gauge's bottom.
    struct Piece {
        QString image;
        double x = 0;
        double y = 0;
        double sourceWidth = 0;
        bool operator==(const Piece&) const = default;
    };
    using ImageSize = std::function<QSizeF(const QString& name)>;

    static QString stateName(double value, bool single);
    // The percentage the tooltip names: what is left of one disc, truncated toward zero.
    static int remainingPercent(double value);
    // The pieces in drawing order for a gauge `boundsHeight` high. A picture of size 0 (missing)
    // is placed but draws nothing; a middle tile of width 0 ends the fill.
    static std::vector<Piece> pieces(double value, bool single, const ImageSize& sizeOf, double boundsHeight);

    explicit CapacityView(QWidget* parent = nullptr);

    void setCapacityValue(double value);
    double capacityValue() const { return capacity_value; }
    void setIsSingle(bool single);
    bool isSingle() const { return bSingle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double capacity_value = 0;
    bool bSingle = true;
};
