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
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The secret service as it is now. The proxies it hands out learn of later changes (a keyring
// locked or opened) only through a main loop, which no thread of ours runs: every use connects
// afresh and lets go at its end. The proxies hear the service's signals in the main context that
// is the thread's own while they are made; without one of our own that is the global one, which
// the interface thread runs, and it would load a collection's items there while this thread lets
// go of them. So each use has a main context of its own, which nobody runs.
class ServiceConnection {
public:
    explicit ServiceConnection(SecretServiceFlags flags)
        : context_(g_main_context_new())
    {
        g_main_context_push_thread_default(context_);
        service_ = secret_service_get_sync(flags, nullptr, &error_);
    }
    ~ServiceConnection()
    {
        if (error_) g_error_free(error_);
        if (service_) g_object_unref(service_);
        secret_service_disconnect();
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    SecretService* service() const { return service_; }
    // The error of the connection, handed over to the caller; null once taken or when none.
    GError* take_error() { return std::exchange(error_, nullptr); }

private:
    GMainContext* context_;
    SecretService* service_ = nullptr;
    GError* error_ = nullptr;
};

// The collections of the service that are locked, each with a reference of its own.
GList* locked_collections(SecretService* service)
{
    GList* locked = nullptr;
    GList* collections = secret_service_get_collections(service);
    for (GList* at = collections; at; at = at->next)
        if (secret_collection_get_locked(SECRET_COLLECTION(at->data)))
            locked = g_list_prepend(locked, g_object_ref(at->data));
    g_list_free_full(collections, g_object_unref);
    return locked;
}

// The desktop secret service (GNOME Keyring, KWallet's service). One entry per user, replaced by
// every store; the token only says where to look. Only into a default keyring that exists and is
// open: making a first keyring or opening a locked one shows a prompt, which on a shop's unattended
// computer nobody answers. False when the entry was not stored, for whatever reason.
bool keyring_store(const QByteArray& secret)
{
    ServiceConnection connection(
        static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS));
    if (!connection.service()) return false;
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        connection.service(), "default", SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (!collection) return false;
    const bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (!open) return false;
    error = nullptr;
    const QByteArray text = secret; // the service takes a NUL-terminated text
    const gboolean stored = secret_password_store_sync(station_schema(), SECRET_COLLECTION_DEFAULT,
        "Orvanta station key", text.constData(), nullptr, &error, "purpose", "station_key", nullptr);
    if (error) g_error_free(error);
    return stored;
}

// A store into the keyring, on a thread of its own so that its caller waits a bounded time.
struct KeyringStore {
    std::mutex mutex;
    std::condition_variable finished;
    bool running = false;
};

// A keyring that takes longer than this (a prompt after all, a service that does not answer) is
// left behind, and the secret goes to the sealed file.
constexpr auto KEYRING_STORE_WAIT = std::chrono::seconds(3);

bool keyring_store_within(const QByteArray& secret, std::chrono::milliseconds wait)
{
    static const auto shared = std::make_shared<KeyringStore>();
    const std::shared_ptr<KeyringStore> store = shared; // a thread left behind may outlive the static
    std::unique_lock hold(store->mutex);
    // One left behind still waits; were this one to land first, the older secret would come later
    // and take its place.
    if (store->running) return false;
    const auto outcome = std::make_shared<std::optional<bool>>();
    try {
        std::thread([store, outcome, secret] {
            const bool stored = keyring_store(secret);
            std::lock_guard done(store->mutex);
            *outcome = stored;
            store->running = false;
            store->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had: the sealed file never waits
    }
    store->running = true;
    store->finished.wait_for(hold, wait, [&] { return outcome->has_value(); });
    return outcome->value_or(false);
}

[[noreturn]] void throw_unavailable(GError* error)
{
    const std::string text = error && error->message ? error->message : "secret service error";
    if (error) g_error_free(error);
    throw SecretUnavailable(text);
}

enum class KeyringEntry { missing, locked, open };

struct KeyringRead {
    KeyringEntry entry = KeyringEntry::missing;
    QByteArray secret;
};

// What the service holds for the station, asked without any prompt. The search sees the entries
// of a keyring locked while the service ran, but none of one that was locked when it started: an
// entry not found while any keyring is locked may be in there.
KeyringRead read_without_prompt()
{
    ServiceConnection connection(SECRET_SERVICE_LOAD_COLLECTIONS);
    if (!connection.service()) throw_unavailable(connection.take_error());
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
    if (read.entry == KeyringEntry::missing) {
        GList* locked = locked_collections(connection.service());
        if (locked) read.entry = KeyringEntry::locked;
        g_list_free_full(locked, g_object_unref);
    }
    return read;
}

// The secret, none when the service answers that no such entry exists; SecretUnavailable when the
// entry may be there but cannot be read (a locked keyring, no service on the bus).
std::optional<QByteArray> keyring_lookup()
{
    const KeyringRead read = read_without_prompt();
    switch (read.entry) {
    case KeyringEntry::open:
        return read.secret;
    case KeyringEntry::missing:
        return std::nullopt;
    case KeyringEntry::locked:
        break;
    }
    throw SecretUnavailable("the keyring is locked");
}

// The service's own unlock prompt. It may stand for minutes, and libsecret can lose the end of one
// that was dismissed or failed, leaving its call waiting for ever; so it runs on a thread of its own
// and one stands at a time, while the reads go on asking without a prompt and so see a keyring
// opened here, elsewhere, or by a restarted service.
struct UnlockPrompt {
    std::mutex mutex;
    std::uint64_t started = 0; // prompts begun
    bool standing = false;
    std::chrono::steady_clock::time_point began;
    std::vector<std::function<void()>> waiting; // told when the prompt standing now ends
};

// A prompt that has not come back by then is taken for lost, and the next request shows another.
constexpr auto PROMPT_LOST_AFTER = std::chrono::minutes(2);

void unlock_locked_collections()
{
    ServiceConnection connection(SECRET_SERVICE_LOAD_COLLECTIONS);
    if (!connection.service()) return;
    GList* locked = locked_collections(connection.service());
    if (!locked) return;
    GError* error = nullptr;
    secret_service_unlock_sync(connection.service(), locked, nullptr, nullptr, &error);
    if (error) g_error_free(error); // dismissed or failed: the station goes on waiting
    g_list_free_full(locked, g_object_unref);
}

void request_keyring_unlock(std::function<void()> ended)
{
    static const auto shared = std::make_shared<UnlockPrompt>();
    const std::shared_ptr<UnlockPrompt> prompt = shared; // the prompt's thread may outlive the static
    std::lock_guard hold(prompt->mutex);
    if (ended) prompt->waiting.push_back(std::move(ended));
    const auto now = std::chrono::steady_clock::now();
    if (prompt->standing && now - prompt->began < PROMPT_LOST_AFTER) return;
    const std::uint64_t number = ++prompt->started;
    std::thread([prompt, number] {
        unlock_locked_collections();
        std::vector<std::function<void()>> told;
        {
            std::lock_guard done(prompt->mutex);
            if (prompt->started == number) prompt->standing = false;
            told.swap(prompt->waiting);
        }
        for (const auto& tell : told)
            tell();
    }).detach();
    prompt->standing = true;
    prompt->began = now;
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
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
            && keyring_store_within(secret, KEYRING_STORE_WAIT))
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

    void request_unlock(std::function<void()> ended) override
    {
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
            if (ended) ended();
            return;
        }
        request_keyring_unlock(std::move(ended));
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
