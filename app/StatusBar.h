// The strip laid over the bottom of the document window while a burn runs: a burner picture, the
// stage text, a progress bar, and a Cancel button that becomes Done once the production finished.
// It only shows what the document tells it; Cancel and Done go to the document by signals.
#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr char kBurnerImage[] = "burner";
    static constexpr char kFinishedText[] = "Finished";
    static constexpr int kTopGrey = 191;
    static constexpr int kBottomGrey = 151;
    static constexpr int kTopRowGrey = 121;
    static constexpr int kSecondRowGrey = 232;

    // `beep` sounds the system beep (the application's when empty).
    explicit StatusBar(QWidget* parent = nullptr, std::function<void()> beep = {});

    void showProgressMessage(const QString& text, double progress);
    void hideProgress();
    void setDone(bool done);

    bool isShowingProgress() const { return bShowingProgress; }
    bool isShowingDone() const { return bShowingDone; }
    QPushButton* cancelButton() const { return btnCancel; }
    QPushButton* doneButton() const { return btnDone; }
    QProgressBar* progressBar() const { return progress; }
    QString message() const;
    // How often the indeterminate animation was started.
    int animationStarts() const { return starts; }

    QSize sizeHint() const override { return {600, 44}; }

signals:
    void cancelClicked();
    void doneClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* btnDone = nullptr;
    QPushButton* btnCancel = nullptr;
    bool bShowingProgress = false;
    QProgressBar* progress = nullptr;
    QLabel* txtMessage = nullptr;
    bool bShowingDone = false;
    QLabel* imgBurn = nullptr;
    std::function<void()> beep;
    int starts = 0;
};
