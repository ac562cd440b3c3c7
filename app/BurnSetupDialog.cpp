#include "BurnSetupDialog.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppDelegate.h"
#include "DialogService.h"

namespace {

QString driveName(const BurnerDevice& device) {
    const QString model = QString("%1 %2").arg(device.vendor, device.product).simplified();
    return model.isEmpty() ? device.address : QString("%1 (%2)").arg(model, device.address);
}

// Free space truncated to hundredths of its unit, so the list never promises more than there is.
QString freeSpaceText(qint64 blocks) {
    struct Unit {
        qint64 bytes;
        const char* name;
    };
    static constexpr Unit kUnits[] = {
        {qint64(1) << 30, "GB"}, {qint64(1) << 20, "MB"}, {qint64(1) << 10, "KB"}};
    const qint64 bytes = blocks * MediaStatus::kBlockSize;
    const Unit* unit = std::find_if(std::begin(kUnits), std::end(kUnits) - 1,
                                    [bytes](const Unit& u) { return bytes >= u.bytes; });
    const qint64 hundredths = bytes / unit->bytes * 100 + bytes % unit->bytes * 100 / unit->bytes;
    const QString amount =
        QString("%1.%2 %3").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar('0')).arg(unit->name);
    return QString(BurnSetupDialog::kFreeText).arg(amount);
}

BurnerDevice deviceOf(const Notification& notification) {
    const QVariant device = notification.userInfo.value(BurnerMonitor::kDeviceKey);
    return device.canConvert<BurnerDevice>() ? device.value<BurnerDevice>() : BurnerDevice{};
}

} // namespace

void BurnSetupDialog::begin(QWidget* window, AppDelegate& app, Done done) {
    QPointer<BurnSetupDialog> dialog = new BurnSetupDialog(app, window);
    DialogService::shared().beginDialog(dialog, [dialog, done = std::move(done)](int result) {
        std::shared_ptr<DiscBurn> chosen = dialog && result == QDialog::Accepted ? dialog->burn() : nullptr;
        delete dialog.data();
        if (done) done(std::move(chosen));
    });
}

BurnSetupDialog::BurnSetupDialog(AppDelegate& app, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr(kTitle));
    auto* layout = new QVBoxLayout(this);

    drives = new QTreeWidget(this);
    drives->setColumnCount(2);
    drives->setHeaderLabels({tr(kDriveHeader), tr(kMediumHeader)});
    drives->setRootIsDecorated(false);
    drives->setSelectionMode(QAbstractItemView::SingleSelection);
    drives->header()->setSectionResizeMode(DriveColumn, QHeaderView::Stretch);
    drives->header()->setSectionResizeMode(MediumColumn, QHeaderView::ResizeToContents);
    drives->header()->setStretchLastSection(false);
    drives->setMinimumSize(420, 120);
    layout->addWidget(drives);

    auto* form = new QFormLayout;
    speeds = new QComboBox(this);
    form->addRow(tr(kSpeedLabel), speeds);
    eject = new QCheckBox(tr(kEjectText), this);
    eject->setChecked(true);
    form->addRow(QString(), eject);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    btnBurn = buttons->addButton(tr(kBurnButton), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnBurn->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &BurnSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BurnSetupDialog::reject);
    connect(drives, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });

    asker = std::thread([this] { askQueued(); });
    for (const BurnerDevice& device : app.devices())
        addRow(device);
    showSpeeds();
    chooseAutomatically();
    updateButtons();

    NotificationCenter& center = app.notificationCenter();
    const void* monitor = &app.burnerMonitor();
    appearedToken = center.addObserver(BurnerMonitor::kDeviceAppearedNotification, monitor,
                                       [this](const Notification& n) { deviceAppeared(n); });
    disappearedToken = center.addObserver(BurnerMonitor::kDeviceDisappearedNotification, monitor,
                                          [this](const Notification& n) { deviceDisappeared(n); });

    mediumTimer = new QTimer(this);
    mediumTimer->setInterval(kMediumInterval);
    connect(mediumTimer, &QTimer::timeout, this, &BurnSetupDialog::refreshMedia);
    mediumTimer->start();
}

BurnSetupDialog::~BurnSetupDialog() {
    {
        std::lock_guard guard(askLock);
        stopping = true;
    }
    askSignal.notify_all();
    asker.join();
}

QString BurnSetupDialog::mediumText(const std::optional<MediaStatus>& medium) {
    if (!medium) return tr(kNoDiscText);
    if (!isWritable(medium)) return tr(kNotWritableText);
    return freeSpaceText(medium->freeBlocks);
}

QString BurnSetupDialog::speedText(int kBps) {
    const double times = std::round(double(kBps) * 10 / kDVDSpeed1x) / 10;
    return QString(kSpeedText).arg(times, 0, 'g', 4);
}

bool BurnSetupDialog::isWritable(const std::optional<MediaStatus>& medium) {
    return medium && medium->freeBlocks > 0 && !medium->burnSpeeds.isEmpty();
}

std::shared_ptr<DiscBurn> BurnSetupDialog::burn() const {
    if (!canBurn()) return nullptr;
    return std::make_shared<DiscBurn>(
        DiscBurn{rows.at(currentRow()).device, speeds->currentData().toInt(), eject->isChecked()});
}

bool BurnSetupDialog::canBurn() const {
    const int row = currentRow();
    return row >= 0 && isWritable(rows.at(row).medium);
}

void BurnSetupDialog::accept() {
    if (canBurn()) QDialog::accept();
}

void BurnSetupDialog::refreshMedia() {
    for (const Row& row : rows)
        ask(row.device);
}

void BurnSetupDialog::deviceAppeared(const Notification& notification) {
    const BurnerDevice device = deviceOf(notification);
    if (device.address.isEmpty() || rowOf(device.address) >= 0) return;
    addRow(device);
    refreshMedia();
    chooseAutomatically();
}

void BurnSetupDialog::deviceDisappeared(const Notification& notification) {
    const int row = rowOf(deviceOf(notification).address);
    if (row < 0) return;
    const bool wasCurrent = row == currentRow();
    choosing = true;
    delete drives->takeTopLevelItem(row);
    rows.removeAt(row);
    if (wasCurrent) {
        // Burn goes off rather than passing silently to another drive.
        automatic = false;
        setCurrentRow(-1);
    }
    choosing = false;
    showSpeeds();
    updateButtons();
    refreshMedia();
}

void BurnSetupDialog::mediumAnswered(const QString& address, const std::optional<MediaStatus>& medium) {
    const int row = rowOf(address);
    if (row < 0) return;
    rows[row].medium = medium;
    drives->topLevelItem(row)->setText(MediumColumn, mediumText(medium));
    chooseAutomatically();
    if (row == currentRow()) {
        showSpeeds();
        updateButtons();
    }
}

void BurnSetupDialog::currentChanged() {
    if (!choosing) automatic = false;
    showSpeeds();
    updateButtons();
}

void BurnSetupDialog::chooseAutomatically() {
    if (!automatic || rows.isEmpty()) return;
    const auto writable =
        std::find_if(rows.cbegin(), rows.cend(), [](const Row& r) { return isWritable(r.medium); });
    const int target = writable == rows.cend() ? 0 : int(writable - rows.cbegin());
    if (target == currentRow()) return;
    choosing = true;
    setCurrentRow(target);
    choosing = false;
    showSpeeds();
    updateButtons();
}

void BurnSetupDialog::setCurrentRow(int row) {
    if (row < 0) {
        drives->setCurrentItem(nullptr);
        drives->clearSelection();
        return;
    }
    drives->setCurrentItem(drives->topLevelItem(row));
}

int BurnSetupDialog::currentRow() const {
    QTreeWidgetItem* item = drives->currentItem();
    return item ? drives->indexOfTopLevelItem(item) : -1;
}

int BurnSetupDialog::rowOf(const QString& address) const {
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).device.address == address) return i;
    return -1;
}

void BurnSetupDialog::addRow(const BurnerDevice& device) {
    rows.push_back({device, std::nullopt});
    auto* item = new QTreeWidgetItem({driveName(device), tr(kCheckingText)});
    item->setToolTip(DriveColumn, device.address);
    drives->addTopLevelItem(item);
    ask(device);
}

void BurnSetupDialog::showSpeeds() {
    const int row = currentRow();
    QList<int> offered;
    if (row >= 0 && isWritable(rows.at(row).medium)) {
        offered = rows.at(row).medium->burnSpeeds;
        std::sort(offered.begin(), offered.end(), std::greater<>());
        // Speeds that read the same are one choice.
        offered.erase(std::unique(offered.begin(), offered.end(),
                                  [](int a, int b) { return speedText(a) == speedText(b); }),
                      offered.end());
    }
    speeds->setEnabled(!offered.isEmpty());
    if (offered == shownSpeeds && speeds->count() > 0) return;
    const int chosen = speeds->currentData().toInt();
    shownSpeeds = offered;
    speeds->clear();
    speeds->addItem(tr(kFastestText), DiscBurn::kFastest);
    for (int speed : offered)
        speeds->addItem(speedText(speed), speed);
    speeds->setCurrentIndex(std::max(0, speeds->findData(chosen)));
}

void BurnSetupDialog::updateButtons() {
    btnBurn->setEnabled(canBurn());
}

void BurnSetupDialog::ask(const BurnerDevice& device) {
    {
        std::lock_guard guard(askLock);
        if (toAsk.contains(device)) return;
        toAsk.push_back(device);
    }
    askSignal.notify_one();
}

void BurnSetupDialog::askQueued() {
    std::unique_lock guard(askLock);
    for (;;) {
        askSignal.wait(guard, [this] { return stopping || !toAsk.isEmpty(); });
        if (stopping) return;
        const BurnerDevice device = toAsk.takeFirst();
        guard.unlock();
        const std::optional<MediaStatus> medium = device.status();
        // The destructor joins this thread before the dialog's QObject goes, and a QObject drops
        // the calls still queued for it when it is destroyed.
        QMetaObject::invokeMethod(
            this, [this, address = device.address, medium] { mediumAnswered(address, medium); },
            Qt::QueuedConnection);
        guard.lock();
    }
}
