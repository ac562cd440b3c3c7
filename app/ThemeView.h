// The list of menu themes in the option popup: one row per theme of the template file with its
// large icon and name, the row under the pointer and the chosen row lit. A pick posts
// "OptionPopupDone" (closing the popup) and then "ThemeSelected" with the theme's identifier under
// "name"; losing the keyboard focus posts "OptionPopupDone" too.
//
// Row geometry is y up from the list's bottom, as pure functions; painting and pointer events flip.
#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include "SizeCalc.h"

class ThemeView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 240;
    static constexpr int kRowPitch = 54;
    static constexpr int kRowHeight = 52;
    static constexpr const char* kNameFont = "Lucida Grande Bold";
    static constexpr int kNameFontSize = 12;

    // ---- Pure geometry (y up) ----
    struct RowGeometry {
        Rect row;
        Rect icon;         // the large icon
        Point name;        // bottom left of the name's text box, snapped
        double blackLineY; // bottom of the one-pixel black line just below the row
        double greyLineY;  // bottom of the grey line below that
        bool operator==(const RowGeometry&) const = default;
    };
    static RowGeometry rowGeometry(int index, double boundsHeight, double width, const Size& icon,
                                   double textHeight);
    // The size a large icon is drawn at: its own, but an icon taller than the row's room
    // (34: 9 clear above and below) is scaled down to it, keeping its shape.
    static Size iconDrawSize(const Size& icon);
    // The row under a pointer at yUp; a point in the gap below a row counts as that row.
    static int rolloverFor(double boundsHeight, double yUp);

    // Reads the theme list of the template file once; a file that cannot be read gives an empty
    // list (logged).
    explicit ThemeView(QWidget* parent = nullptr, const QString& templatePath = QString());

    // Chooses the first theme of that identifier and posts "ThemeSelected", also when it was
    // already chosen; an unknown identifier changes and posts nothing.
    void setTheme(const QString& identifier);
    // 240 wide, 54 per theme.
    void calculateFrame();

    int themeCount() const { return int(themes.size()); }
    int selectedIndex() const { return selectedIndex_; }
    int rolloverIndex() const { return rolloverIndex_; }
    // Empty answers for an index outside the list.
    QString nameAtIndex(int index) const;
    QString identifierAtIndex(int index) const;
    QImage iconAtIndex(int index) const;
    QImage iconSmallAtIndex(int index) const;
    // The chosen theme's.
    QString getIdentifier() const { return identifierAtIndex(selectedIndex_); }
    QString getName() const { return nameAtIndex(selectedIndex_); }
    QImage getIconSmall() const { return iconSmallAtIndex(selectedIndex_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString stringAt(int index, const char* key) const;
    void postThemeSelected();

    QVariantList themes;
    int selectedIndex_ = 0;
    int rolloverIndex_ = -1;
};
