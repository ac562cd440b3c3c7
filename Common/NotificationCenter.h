// Named notifications between the views, the media browser, the preview and the production
// pipeline, which never call the document directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>

struct Notification {
    QString name;
    const void* sender = nullptr; // identity only, never dereferenced
    QVariantMap userInfo;
};

class NotificationCenter {
    struct State;

public:
    using Observer = std::function<void(const Notification&)>;

    // Keeps an observer registered for as long as it lives; destroying or resetting it removes the
    // observer. An observer removed during a post is not called after its removal. The token may
    // outlive its center.
    class Token {
    public:
        Token() = default;
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token();

        void reset();
        explicit operator bool() const { return entryId != 0; }

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<State> state_, uint64_t entryId_) : state(std::move(state_)), entryId(entryId_) {}

        std::weak_ptr<State> state;
        uint64_t entryId = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide center everything posts on.
    static NotificationCenter& defaultCenter();

    // Observes notifications called `name` (every name when empty) from `sender` (any sender when
    // null).
    [[nodiscard]] Token addObserver(const QString& name, const void* sender, Observer observer);

    // Calls the matching observers at once, on the calling thread, in the order they were added.
    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

    // Returns at once; the notification is posted later on the main thread by a queued call (also
    // when called there). Without an application object there is no main loop to queue on, so it is
    // posted at once.
    void postOnMain(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

private:
    std::shared_ptr<State> state;
};
