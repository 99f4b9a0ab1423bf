// The secret service headers come first: glib names a member "signals", which Qt defines as a word.
#include <libsecret/secret.h>

#include "platform/secret_store.h"

#include "platform/atomic_file.h"
#include "platform/data_folders.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int KEY_BYTES = 32;
constexpr int NONCE_BYTES = 12;
constexpr int TAG_BYTES = 16;
const QByteArray SEALED_PREFIX = "sealed:";
const QByteArray KEYRING_PREFIX = "keyring:";

std::mutex& key_file_mutex()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray random_bytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw SecretStoreError("no random bytes");
    return bytes;
}

QByteArray read_key(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray key(KEY_BYTES + 1, '\0');
    const ssize_t got = ::read(fd, key.data(), size_t(key.size()));
    struct stat info { };
    // The key is worth as much as the secret: nobody but the owner may read it.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    if (got != KEY_BYTES) return {};
    key.truncate(KEY_BYTES);
    return key;
}

class SealedFileStore final : public SecretStore {
public:
    explicit SealedFileStore(QString key_file)
        : key_file_(std::move(key_file))
    {
    }

    QByteArray protect(const QByteArray& secret) override
    {
        const QByteArray key = this->key(true);
        const QByteArray nonce = random_bytes(NONCE_BYTES);
        QByteArray sealed(secret.size(), '\0');
        QByteArray tag(TAG_BYTES, '\0');
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        int length = 0;
        int tail = 0;
        const bool ok = ctx
            && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1
            && EVP_EncryptUpdate(ctx.get(), bytes(sealed), &length, bytes(secret), int(secret.size())) == 1
            && EVP_EncryptFinal_ex(ctx.get(), bytes(sealed) + length, &tail) == 1
            && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, tag.data()) == 1;
        if (!ok) throw SecretStoreError("sealing failed");
        return SEALED_PREFIX + (nonce + sealed + tag).toBase64();
    }

    std::optional<QByteArray> unprotect(const QByteArray& token) override
    {
        if (!token.startsWith(SEALED_PREFIX)) return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(
            token.mid(SEALED_PREFIX.size()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() < NONCE_BYTES + TAG_BYTES) return std::nullopt;
        const QByteArray& data = decoded.decoded;
        const QByteArray key = this->key(false);
        if (key.isEmpty()) return std::nullopt;
        const QByteArray nonce = data.left(NONCE_BYTES);
        QByteArray tag = data.right(TAG_BYTES);
        const QByteArray sealed = data.mid(NONCE_BYTES, data.size() - NONCE_BYTES - TAG_BYTES);
        QByteArray secret(sealed.size(), '\0');
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        int length = 0;
        int tail = 0;
        const bool ok = ctx
            && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1
            && EVP_DecryptUpdate(ctx.get(), bytes(secret), &length, bytes(sealed), int(sealed.size())) == 1
            && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag.data()) == 1
            && EVP_DecryptFinal_ex(ctx.get(), bytes(secret) + length, &tail) == 1;
        if (!ok) return std::nullopt; // another key, or the token was changed
        return secret;
    }

private:
    static unsigned char* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }
    static const unsigned char* bytes(const QByteArray& data)
    {
        return reinterpret_cast<const unsigned char*>(data.constData());
    }

    // The key of the file; a missing or damaged one is made anew when `create` (tokens sealed with
    // the old one can no longer be opened, which the caller treats as a lost secret).
    QByteArray key(bool create)
    {
        std::lock_guard lock(key_file_mutex());
        const QByteArray path = QFile::encodeName(key_file_);
        QByteArray key = read_key(path);
        if (!key.isEmpty() || !create) return key;
        key = random_bytes(KEY_BYTES);
        try {
            write_file_atomically(key_file_, key, FileAccess::OwnerOnly);
        } catch (const FileWriteError& error) {
            throw SecretStoreError(error.what());
        }
        return key;
    }

    QString key_file_;
};

const SecretSchema* station_schema()
{
    static const SecretSchema schema = [] {
        SecretSchema made {};
        made.name = "org.tarvel.Orvanta.Station";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return made;
    }();
    return &schema;
}

// The desktop secret service (GNOME Keyring, KWallet's service). One entry per user, replaced by
// every protect; the token only says where to look.
bool keyring_store(const QByteArray& secret)
{
    GError* error = nullptr;
    const QByteArray text = secret; // the service takes a NUL-terminated text
    const gboolean stored = secret_password_store_sync(station_schema(), SECRET_COLLECTION_DEFAULT,
        "Orvanta station key", text.constData(), nullptr, &error, "purpose", "station_key", nullptr);
    if (error) g_error_free(error);
    return stored;
}

[[noreturn]] void throw_unavailable(GError* error)
{
    const std::string text = error->message ? error->message : "secret service error";
    g_error_free(error);
    // The service may have gone or been restarted: the next try connects afresh.
    secret_service_disconnect();
    throw SecretUnavailable(text);
}

enum class KeyringEntry { missing, locked, open };

struct KeyringRead {
    KeyringEntry entry = KeyringEntry::missing;
    QByteArray secret;
};

// What the service holds for the station, asked without any prompt: the search sees locked entries
// too, so "not there" is told from "not open".
KeyringRead read_without_prompt()
{
    GError* error = nullptr;
    GList* items = secret_password_search_sync(station_schema(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error,
        "purpose", "station_key", nullptr);
    if (error) {
        g_list_free_full(items, g_object_unref);
        throw_unavailable(error);
    }
    KeyringRead read;
    for (GList* at = items; at && read.entry != KeyringEntry::open; at = at->next) {
        SecretValue* value = nullptr;
        if (SECRET_IS_ITEM(at->data)) {
            SecretItem* item = SECRET_ITEM(at->data);
            if (secret_item_get_locked(item)) {
                read.entry = KeyringEntry::locked;
                continue;
            }
            value = secret_item_get_secret(item);
        } else {
            value = secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(at->data), nullptr, nullptr);
        }
        if (!value) {
            read.entry = KeyringEntry::locked;
            continue;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        read.secret = QByteArray(bytes, static_cast<qsizetype>(length));
        read.entry = KeyringEntry::open;
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return read;
}

// The service's own unlock prompt. It may stand for minutes, and libsecret can lose the end of one
// that was dismissed or failed, leaving its call waiting for ever; so it runs on a thread of its own
// and one stands at a time, while every read goes on asking without a prompt and so sees a keyring
// opened here, elsewhere, or by a restarted service.
struct UnlockPrompt {
    std::mutex mutex;
    std::condition_variable finished;
    std::uint64_t started = 0; // prompts begun
    std::uint64_t ended = 0; // the last prompt that came back
    std::chrono::steady_clock::time_point began;
};

constexpr auto PROMPT_WAIT = std::chrono::seconds(3);
// A prompt that has not come back by then is taken for lost, and the next read may show another.
constexpr auto PROMPT_LOST_AFTER = std::chrono::minutes(10);

// Shows the prompt unless one stands; true when it came back within PROMPT_WAIT.
bool unlock_prompt_ended()
{
    static const auto shared = std::make_shared<UnlockPrompt>();
    const std::shared_ptr<UnlockPrompt> prompt = shared; // the prompt's thread may outlive the static
    std::unique_lock hold(prompt->mutex);
    const auto now = std::chrono::steady_clock::now();
    if (prompt->ended == prompt->started || now - prompt->began > PROMPT_LOST_AFTER) {
        const std::uint64_t number = ++prompt->started;
        prompt->began = now;
        std::thread([prompt, number] {
            GError* error = nullptr;
            gchar* found = secret_password_lookup_sync(
                station_schema(), nullptr, &error, "purpose", "station_key", nullptr);
            if (error) g_error_free(error);
            if (found) secret_password_free(found);
            std::lock_guard done(prompt->mutex);
            prompt->ended = std::max(prompt->ended, number);
            prompt->finished.notify_all();
        }).detach();
    }
    const std::uint64_t awaited = prompt->started;
    return prompt->finished.wait_for(hold, PROMPT_WAIT, [&] { return prompt->ended >= awaited; });
}

// The secret, none when the service answers that no such entry exists; SecretUnavailable when the
// entry may be there but cannot be read (locked keyring, dismissed prompt, no service on the bus).
std::optional<QByteArray> keyring_lookup()
{
    KeyringRead read = read_without_prompt();
    if (read.entry == KeyringEntry::locked && unlock_prompt_ended()) read = read_without_prompt();
    switch (read.entry) {
    case KeyringEntry::open:
        return read.secret;
    case KeyringEntry::missing:
        return std::nullopt;
    case KeyringEntry::locked:
        break;
    }
    secret_service_disconnect();
    throw SecretUnavailable("the keyring is locked");
}

class DefaultStore final : public SecretStore {
public:
    DefaultStore()
        : sealed_(make_sealed_file_store(QDir(data_dir()).filePath(QStringLiteral("station-key.bin"))))
    {
    }

    QByteArray protect(const QByteArray& secret) override
    {
        // Without a session bus there is no secret service, and asking for one would only wait.
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && keyring_store(secret))
            return KEYRING_PREFIX + "station_key";
        return sealed_->protect(secret);
    }

    QByteArray protect_at_once(const QByteArray& secret) override { return sealed_->protect(secret); }

    std::optional<QByteArray> unprotect(const QByteArray& token) override
    {
        if (!token.startsWith(KEYRING_PREFIX)) return sealed_->unprotect(token);
        // A session without its bus (yet) has not lost the entry.
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) throw SecretUnavailable("no session bus");
        return keyring_lookup();
    }

private:
    std::shared_ptr<SecretStore> sealed_;
};

std::mutex& factory_mutex()
{
    static std::mutex mutex;
    return mutex;
}

SecretStoreFactory& current_factory()
{
    static SecretStoreFactory factory;
    return factory;
}

} // namespace

std::shared_ptr<SecretStore> make_sealed_file_store(const QString& key_file)
{
    return std::make_shared<SealedFileStore>(key_file);
}

std::shared_ptr<SecretStore> make_default_secret_store()
{
    return std::make_shared<DefaultStore>();
}

std::shared_ptr<SecretStore> secret_store()
{
    SecretStoreFactory factory;
    {
        std::lock_guard lock(factory_mutex());
        factory = current_factory();
    }
    return factory ? factory() : make_default_secret_store();
}

SecretStoreFactory replace_secret_store_factory(SecretStoreFactory factory)
{
    std::lock_guard lock(factory_mutex());
    return std::exchange(current_factory(), std::move(factory));
}

} // namespace orvanta
