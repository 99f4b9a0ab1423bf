#pragma once
// A secret store for tests: tokens are "fake:" and the secret reversed in Base64, so a test can see
// that the clear secret never reaches a file and still read it back.
#include "platform/secret_store.h"

#include <atomic>

namespace orvanta::testing {

class FakeSecretStore final : public SecretStore {
public:
    QByteArray protect(const QByteArray& secret) override
    {
        ++protects;
        if (failing) throw SecretStoreError("store refused");
        return "fake:" + reversed(secret).toBase64();
    }
    std::optional<QByteArray> unprotect(const QByteArray& token) override
    {
        if (!token.startsWith("fake:")) return std::nullopt;
        return reversed(QByteArray::fromBase64(token.mid(5)));
    }
    static QByteArray reversed(const QByteArray& bytes)
    {
        QByteArray out;
        for (qsizetype i = bytes.size() - 1; i >= 0; --i)
            out.append(bytes[i]);
        return out;
    }
    std::atomic<int> protects { 0 };
    std::atomic<bool> failing { false };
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
