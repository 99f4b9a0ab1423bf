#pragma once
// A secret store for tests: tokens are "fake:" and the secret reversed in Base64, so a test can see
// that the clear secret never reaches a file and still read it back. It can play a locked keyring
// (the secret is there but cannot be read) and a prompt that nobody answers (every call into the
// secret service waits until the test releases it). A request to open the keyring is counted and,
// when the test says so, opens it.
#include "platform/secret_store.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvanta::testing {

class FakeSecretStore final : public SecretStore {
public:
    QByteArray protect(const QByteArray& secret) override
    {
        wait_while_held();
        return protect_at_once(secret);
    }
    // What never waits: the same tokens, never held.
    QByteArray protect_at_once(const QByteArray& secret) override
    {
        ++protects;
        if (failing) throw SecretStoreError("store refused");
        return "fake:" + reversed(secret).toBase64();
    }
    std::optional<QByteArray> unprotect(const QByteArray& token) override
    {
        ++unprotects;
        wait_while_held();
        if (locked) throw SecretUnavailable("the keyring is locked");
        if (!token.startsWith("fake:")) return std::nullopt;
        return reversed(QByteArray::fromBase64(token.mid(5)));
    }
    void request_unlock(std::function<void()> ended) override
    {
        ++unlock_requests;
        if (unlocks_on_request) locked = false;
        if (ended) ended();
    }
    static QByteArray reversed(const QByteArray& bytes)
    {
        QByteArray out;
        for (qsizetype i = bytes.size() - 1; i >= 0; --i)
            out.append(bytes[i]);
        return out;
    }

    // From now on calls into the secret service wait, as behind a prompt nobody answers.
    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // How many calls are waiting now.
    int waiting() const { return waiting_.load(); }

    std::atomic<int> protects { 0 };
    std::atomic<int> unprotects { 0 };
    std::atomic<bool> failing { false };
    std::atomic<bool> locked { false };
    std::atomic<int> unlock_requests { 0 };
    std::atomic<bool> unlocks_on_request { false };

private:
    void wait_while_held()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        released_.wait(lock, [this] { return !held_; });
        --waiting_;
    }
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::atomic<int> waiting_ { 0 };
};

// Puts a store in place for the lifetime of a test.
class ScopedSecretStore {
public:
    explicit ScopedSecretStore(std::shared_ptr<SecretStore> store)
        : previous_(replace_secret_store_factory([store] { return store; }))
    {
    }
    ~ScopedSecretStore() { replace_secret_store_factory(std::move(previous_)); }
    ScopedSecretStore(const ScopedSecretStore&) = delete;
    ScopedSecretStore& operator=(const ScopedSecretStore&) = delete;

private:
    SecretStoreFactory previous_;
};

} // namespace orvanta::testing
