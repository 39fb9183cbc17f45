// The case-insensitive sort by two text columns at 10,000, 100,000 and 1,000,000 rows, in
// memory (the texts the dataset benchmark fetches), with its growth against n log n; then a
// row's sort key edited and posted under that sort, which moves the one row to its place
// (a removal and a binary search), beside the sort it must never cost.

#include "bareclient.h"

#include "data/dataset/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velto;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double perNLogN100k = 0;
    for (const int rows : {10000, 100000, 1000000}) {
        DataSet ds;
        ds.addField(QStringLiteral("N1"), FieldType::String, 30);
        ds.addField(QStringLiteral("N2"), FieldType::String, 20);
        ds.createDataSet();
        {
            DataSet::Loader load(ds);
            for (int i = 0; i < rows; ++i) {
                load.beginRow();
                load.setValue(0, QStringLiteral("%1%2%3").arg(i % 3 == 0 ? "revista " : "Revista ",
                                                              i % 5 == 0 ? "número " : "Numero ")
                                     .arg(qint64(i) * 7919 % 100000));
                load.setValue(1, QStringLiteral("%1%2").arg(i % 2 == 0 ? "Editora " : "EDITORA ").arg(qint64(i) * 31 % 5000));
            }
        }
        IndexDef index;
        index.name = QStringLiteral("NOMES");
        index.fields = QStringList{QStringLiteral("N2"), QStringLiteral("N1")};
        index.caseInsensitive = true;
        ds.addIndex(index);
        std::vector<double> cpu, wall;
        for (int run = 0; run < 3; ++run) {
            ds.setIndexName(QString());
            QElapsedTimer t;
            const double c0 = bench::cpuSeconds();
            t.start();
            ds.setIndexName(QStringLiteral("NOMES"));
            cpu.push_back((bench::cpuSeconds() - c0) * 1000);
            wall.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(wall.begin(), wall.end());
        const double nlogn = rows * std::log2(double(rows));
        if (rows == 100000)
            perNLogN100k = cpu[1] / nlogn;
        std::printf("sort_two_texts@%d: cpu %.1f ms, wall %.1f ms", rows, cpu[1], wall[1]);
        if (perNLogN100k > 0 && rows > 100000)
            std::printf(" (%.2f x the n log n growth from 100,000)", cpu[1] / nlogn / perNLogN100k);
        std::printf("\n");

        // rows picked and keys given by a fixed sequence, the same in every run
        constexpr int Posts = 200;
        Field &n2 = ds.field(1);
        quint32 seed = 2024;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        QElapsedTimer t;
        const double c0 = bench::cpuSeconds();
        t.start();
        for (int i = 0; i < Posts; ++i) {
            ds.setRecNo(int(next() % quint32(rows)));
            ds.edit();
            n2.setValue(QStringLiteral("Editora %1").arg(next() % 5000));
            ds.post();
        }
        const double postCpu = (bench::cpuSeconds() - c0) * 1000 / Posts;
        const double postWall = double(t.nsecsElapsed()) / 1e6 / Posts;
        std::printf("post_moving_its_row@%d: cpu %.3f ms, wall %.3f ms a post (%.4f x the sort)\n", rows, postCpu,
                    postWall, postCpu / cpu[1]);
    }
    return 0;
}
