// The preferences window: a toolbar over one pane, the content view. Escape closes it; closing
// only hides it, after taking the focus off the controls so that an edit in progress commits.
#pragma once

#include <QPointer>
#include <QWidget>

class QToolBar;

class PreferencesWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr char kClosing[] = " closing Preferences";

    PreferencesWindow();

    void setToolbar(QToolBar* toolbar);
    QToolBar* toolbar() const { return toolbar_; }
    // The pane shown below the toolbar; the window keeps no other pane visible.
    QWidget* contentView() const { return content; }
    void setContentView(QWidget* pane) { content = pane; }
    // Height of the strip the toolbar takes at the top; the pane starts below it.
    int toolbarHeight() const;

signals:
    void shown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolBar* toolbar_ = nullptr;
    QPointer<QWidget> content;
};
