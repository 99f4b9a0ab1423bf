#pragma once
// Keeps a secret (the station key) protected at rest. The file that mentions the secret holds only
// a token: a reference into the desktop secret service where one runs, otherwise the secret sealed
// with a key kept in a separate owner-only file. Tests put a fake in place.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvanta {

class SecretStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The secret exists but cannot be had now: the keyring is locked, its unlock prompt was dismissed,
// or the secret service does not answer. Not a lost secret: ask again later.
class SecretUnavailable : public SecretStoreError {
public:
    using SecretStoreError::SecretStoreError;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // A token (printable ASCII) from which unprotect() gives the secret back. Throws
    // SecretStoreError when the secret cannot be kept. May wait a few seconds on the secret service:
    // never call it holding a lock that another thread waits on, nor on the interface thread.
    virtual QByteArray protect(const QByteArray& secret) = 0;
    // Like protect(), but never waits on anything outside the program (no secret service).
    virtual QByteArray protect_at_once(const QByteArray& secret) { return protect(secret); }
    // The secret of a token, or none when it no longer exists (damaged, another machine's key, the
    // entry gone). Throws SecretUnavailable when it exists but cannot be read now. Never prompts,
    // but may wait on a secret service that is slow to answer.
    virtual std::optional<QByteArray> unprotect(const QByteArray& token) = 0;
    // Asks the desktop to open what keeps the secrets (the keyring's own unlock prompt) and returns
    // at once; `ended` is called on another thread when the prompt is over, whatever its outcome.
    // A prompt may stand for as long as nobody answers it; while one stands no other is shown.
    virtual void request_unlock(std::function<void()> ended)
    {
        if (ended) ended();
    }
};

using SecretStoreFactory = std::function<std::shared_ptr<SecretStore>()>;

// Seals with AES-256-GCM under a random key in key_file, created owner-only on first use.
std::shared_ptr<SecretStore> make_sealed_file_store(const QString& key_file);

// The desktop secret service when the session has one whose default keyring is open and takes the
// secret within a few seconds, else the sealed file store with its key in the application data
// folder; it never prompts by itself. Tokens of either kind are read back by both.
std::shared_ptr<SecretStore> make_default_secret_store();

// The store the station configuration uses: the default unless a test put another in place.
std::shared_ptr<SecretStore> secret_store();

// Puts factory in place (an empty one restores the default) and returns the one it replaces.
SecretStoreFactory replace_secret_store_factory(SecretStoreFactory factory);

} // namespace orvanta
