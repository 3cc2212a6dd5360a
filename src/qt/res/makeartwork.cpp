// quorvella-artwork <folder>: draws all of the GUI's artwork into the folder
// (icons/*.png, images/splash.png and about.png, movies/update_spinner.mng)
// and writes quorvella.qrc there, the resource list that gives each file
// the name the GUI loads it by. The build runs it and compiles the list
// into the GUI; nothing it writes is kept in the source tree.
#include "qt/res/artworkicons.h"
#include "qt/res/artworkimages.h"
#include "qt/res/mngwriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SPINNER_TICKS_PER_SECOND = 12;

struct ResourceFile {
    QString prefix;
    QString alias;
    QString path;  // relative to the folder
};

bool SavePng(const QDir& folder, const QString& path, const QImage& image)
{
    if (image.save(folder.filePath(path), "PNG"))
        return true;
    std::fprintf(stderr, "quorvella-artwork: cannot write %s\n", qPrintable(folder.filePath(path)));
    return false;
}

bool SaveBytes(const QDir& folder, const QString& path, const QByteArray& bytes)
{
    QFile file(folder.filePath(path));
    if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size() && file.flush())
        return true;
    std::fprintf(stderr, "quorvella-artwork: cannot write %s\n", qPrintable(folder.filePath(path)));
    return false;
}

bool SaveResourceList(const QDir& folder, const std::vector<ResourceFile>& files)
{
    QFile file(folder.filePath("quorvella.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "quorvella-artwork: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    QTextStream out(&file);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n";
    QString openPrefix;
    for (const ResourceFile& entry : files) {
        if (entry.prefix != openPrefix) {
            if (!openPrefix.isEmpty())
                out << "</qresource>\n";
            out << "<qresource prefix=\"" << entry.prefix << "\">\n";
            openPrefix = entry.prefix;
        }
        out << "  <file alias=\"" << entry.alias << "\">" << entry.path << "</file>\n";
    }
    if (!openPrefix.isEmpty())
        out << "</qresource>\n";
    out << "</RCC>\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.flush();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Text is drawn with the platform's fonts; no screen is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvella-artwork <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const char* sub : {"icons", "images", "movies"}) {
        if (!folder.mkpath(sub)) {
            std::fprintf(stderr, "quorvella-artwork: cannot create %s\n", qPrintable(folder.filePath(sub)));
            return 1;
        }
    }

    std::vector<ResourceFile> files;
    bool ok = true;
    for (const artwork::NamedImage& icon : artwork::DrawIcons()) {
        const QString path = "icons/" + icon.name + ".png";
        ok = SavePng(folder, path, icon.image) && ok;
        files.push_back({"/icons", icon.name, path});
    }
    ok = SavePng(folder, "images/splash.png", artwork::DrawSplash()) && ok;
    files.push_back({"/images", "splash", "images/splash.png"});
    ok = SavePng(folder, "images/about.png", artwork::DrawAbout()) && ok;
    files.push_back({"/images", "about", "images/about.png"});
    ok = SaveBytes(folder, "movies/update_spinner.mng",
                   artwork::EncodeMng(artwork::DrawSpinnerFrames(), SPINNER_TICKS_PER_SECOND)) && ok;
    files.push_back({"/movies", "update_spinner", "movies/update_spinner.mng"});

    // The list last: the build takes its date as the date of the artwork.
    if (!ok || !SaveResourceList(folder, files))
        return 1;
    return 0;
}
