// libFuzzer target: any text through the markup parser, layout at a few
// widths (with the picture set) and painting must neither crash nor hang.
// Narrow widths (0, 1 and 37 pixels), where words are cut into measured
// prefixes, cost several times the rest: every input is laid out at a tile's
// width, and a sample, one input in eight chosen by a digest of the whole
// input (a mutation's descendants do not all inherit the choice), at the
// narrow ones too and painted.
#include "bedview/markup/MarkupPainter.h"
#include "bedview/markup/uCommonData.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace {

struct Environment {
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        font = QFont(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        common = std::make_unique<Tdm_CommonData>();
    }
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    QFont font;
    std::unique_ptr<Tdm_CommonData> common;
    QImage canvas{120, 120, QImage::Format_ARGB32_Premultiplied};
};

} // namespace

// Fontconfig keeps the patterns of the font fallbacks Qt asks it for (one per
// new FONT face name) beyond exit; that is a cache of the library, not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Environment env;
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const MarkupDocument doc = parseMarkup(text, env.font);
    const TPictureContainer *pictures = &env.common->PictureContainerData();
    std::uint32_t digest = 2166136261u; // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        digest = (digest ^ data[i]) * 16777619u;
    const std::initializer_list<qreal> everyInput{450.0};
    const std::initializer_list<qreal> sampled{0.0, 1.0, 37.0, 450.0};
    for (qreal width : (digest & 7) == 0 ? sampled : everyInput) {
        const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{width, width == 37.0 ? 9.0 : 0.0}, pictures);
        layout.anchorAt(doc, QPointF(10, 10));
        if (width == 37.0) {
            QPainter painter(&env.canvas);
            paintMarkup(painter, doc, layout, QRectF(0, 0, 120, 120), pictures, Qt::white);
        }
    }
    return 0;
}
