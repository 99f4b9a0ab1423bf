// Loading and saving a large project: 20 templates of 50 elements and 10 MB of embedded pictures.
// Load is judged against parsing the same bytes with nlohmann alone: building the model on top of
// the parse should cost little.
#include "core/model/model.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace orvanta;

namespace {

// Elements and picture noise are the same on every call, so runs work on like data. Each picture
// of 1,048,576 bytes becomes 1,398,104 characters of base64, so the ten add about 14 MB of text to
// the saved file.
Project large_project()
{
    Project p;
    for (int i = 0; i < 10; ++i) {
        // Left uninitialized because fillRange overwrites all of it: 262,144 values of four bytes,
        // with no remainder.
        QByteArray picture(1024 * 1024, Qt::Uninitialized);
        // Seeds 1 to 10 make the pictures differ from one another yet repeat from run to run.
        QRandomGenerator generator(quint32(i + 1));
        generator.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        AssetEntry entry;
        entry.members.emplace_back("name", QByteArray("תמונה ") + QByteArray::number(i) + ".png");
        entry.members.emplace_back("data", picture.toBase64());
        p.assets.emplace_back(uid(), std::move(entry));
    }
    for (int i = 0; i < 20; ++i) {
        auto t = std::make_shared<Template>();
        t->name = QStringLiteral("תבנית %1").arg(i);
        for (int j = 0; j < 50; ++j)
            t->elements.push_back(std::make_shared<Element>(Element { .type = "text",
                .x = 1.25 + j,
                .y = 2.5,
                .w = 47,
                .source = "mixed",
                .text = QStringLiteral("מחיר: {{מחיר}} ₪"),
                .size = 12.5 }));
        p.templates.push_back(t);
    }
    return p;
}

// The bytes are read back from the saved file, so the parse and the load work on the same content.
// The folder lasts as long as this object and is removed with it.
struct SavedProject {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    SavedProject()
    {
        path = dir.filePath(QStringLiteral("large.tvlx"));
        large_project().save(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
};

// Built on the first call and shared afterwards. Each benchmark calls it before its timed loop, so
// making and saving the project isn't measured.
SavedProject& saved()
{
    static SavedProject instance;
    return instance;
}

void BM_ProjectParseOnly(benchmark::State& state)
{
    const QByteArray& bytes = saved().bytes;
    for (auto _ : state) {
        // The parsed tree is also destroyed inside the loop, so its teardown counts, as the
        // project's does in BM_ProjectLoad.
        auto json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ProjectParseOnly)->Unit(benchmark::kMillisecond);

void BM_ProjectLoad(benchmark::State& state)
{
    const QString& path = saved().path;
    for (auto _ : state) {
        Project p = Project::load(path);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(state.iterations() * saved().bytes.size());
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond);

void BM_ProjectSave(benchmark::State& state)
{
    Project p = large_project();
    // A name of its own keeps large.tvlx, which BM_ProjectLoad reads, from being overwritten.
    const QString path = saved().dir.filePath(QStringLiteral("save.tvlx"));
    for (auto _ : state)
        p.save(path);
    state.SetBytesProcessed(state.iterations() * saved().bytes.size());
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

} // namespace
