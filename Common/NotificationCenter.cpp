#include "NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

namespace {

struct Entry {
    uint64_t id;
    QString name;
    const void* sender;
    NotificationCenter::Observer observer;
    std::atomic<bool> removed{false};
};

} // namespace

struct NotificationCenter::State {
    std::mutex lock;
    std::vector<std::shared_ptr<Entry>> entries; // in the order they were added
    uint64_t nextId = 1;

    void remove(uint64_t id) {
        std::lock_guard guard(lock);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries.erase(it);
                return;
            }
        }
    }

    void post(const Notification& notification) {
        std::vector<std::shared_ptr<Entry>> matching;
        {
            std::lock_guard guard(lock);
            for (const auto& entry : entries) {
                if (!entry->name.isEmpty() && entry->name != notification.name) continue;
                if (entry->sender && entry->sender != notification.sender) continue;
                matching.push_back(entry);
            }
        }
        // An earlier observer may remove a later one; the flag is checked right before each call.
        for (const auto& entry : matching) {
            if (!entry->removed) entry->observer(notification);
        }
    }
};

NotificationCenter::Token::Token(Token&& other) noexcept
    : state(std::move(other.state)), entryId(std::exchange(other.entryId, 0)) {}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        reset();
        state = std::move(other.state);
        entryId = std::exchange(other.entryId, 0);
    }
    return *this;
}

NotificationCenter::Token::~Token() {
    reset();
}

void NotificationCenter::Token::reset() {
    if (entryId == 0) return;
    if (auto alive = state.lock()) alive->remove(entryId);
    state.reset();
    entryId = 0;
}

NotificationCenter::NotificationCenter() : state(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* sender,
                                                          Observer observer) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->observer = std::move(observer);
    std::lock_guard guard(state->lock);
    entry->id = state->nextId++;
    state->entries.push_back(entry);
    return Token(state, entry->id);
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo) {
    state->post(Notification{name, sender, userInfo});
}

void NotificationCenter::postOnMain(const QString& name, const void* sender, const QVariantMap& userInfo) {
    Notification notification{name, sender, userInfo};
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        state->post(notification);
        return;
    }
    std::weak_ptr<State> target = state;
    QMetaObject::invokeMethod(
        application,
        [target, notification = std::move(notification)] {
            if (auto alive = target.lock()) alive->post(notification);
        },
        Qt::QueuedConnection);
}
