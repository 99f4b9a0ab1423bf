// The secret service headers come first: glib names a member "signals", which Qt defines as a word.
#include <libsecret/secret.h>

#include "platform/secret_store.h"

#include "platform/atomic_file.h"
#include "platform/data_folders.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <mutex>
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

// The secret, none when the service answers that no such entry exists; SecretUnavailable when the
// entry may be there but cannot be read (locked keyring, dismissed prompt, no service on the bus).
std::optional<QByteArray> keyring_lookup()
{
    GError* error = nullptr;
    gchar* found
        = secret_password_lookup_sync(station_schema(), nullptr, &error, "purpose", "station_key", nullptr);
    if (error) {
        const std::string text = error->message ? error->message : "secret service error";
        g_error_free(error);
        // The service may have gone or been restarted: the next try connects afresh.
        secret_service_disconnect();
        throw SecretUnavailable(text);
    }
    if (found) {
        QByteArray secret(found);
        secret_password_free(found);
        return secret;
    }
    // No secret also comes back when the keyring stayed locked; only a search that sees locked
    // entries too tells "not there" from "not open".
    GList* items = secret_password_search_sync(
        station_schema(), SECRET_SEARCH_ALL, nullptr, &error, "purpose", "station_key", nullptr);
    if (error) {
        const std::string text = error->message ? error->message : "secret service error";
        g_error_free(error);
        g_list_free_full(items, g_object_unref);
        secret_service_disconnect();
        throw SecretUnavailable(text);
    }
    const bool exists = items != nullptr;
    g_list_free_full(items, g_object_unref);
    if (exists) {
        secret_service_disconnect();
        throw SecretUnavailable("the keyring is locked");
    }
    return std::nullopt;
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
