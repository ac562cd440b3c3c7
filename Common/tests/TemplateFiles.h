// Template files made at test time: a QVariant tree written as an XML property list.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

inline QString plistXml(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QString out = "<dict>";
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out += "<key>" + it.key().toHtmlEscaped() + "</key>" + plistXml(it.value());
        return out + "</dict>";
    }
    case QMetaType::QVariantList: {
        QString out = "<array>";
        for (const QVariant& item : value.toList())
            out += plistXml(item);
        return out + "</array>";
    }
    case QMetaType::Bool:
        return value.toBool() ? "<true/>" : "<false/>";
    case QMetaType::Int:
    case QMetaType::LongLong:
        return "<integer>" + value.toString() + "</integer>";
    case QMetaType::Double:
        return "<real>" + QString::number(value.toDouble(), 'g', 17) + "</real>";
    default:
        return "<string>" + value.toString().toHtmlEscaped() + "</string>";
    }
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

// Writes {"templates": templates} and answers the file's path.
inline QString writeTemplateFile(const QTemporaryDir& dir, const QVariantMap& templates,
                                 const QString& name = "template.plist") {
    const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                        plistXml(QVariantMap{{"templates", templates}}) + "</plist>\n";
    return writeFile(dir, name, xml.toUtf8());
}

// A template holding the same variant under both ratios, with the keys a theme list needs.
inline QVariantMap makeTemplate(const QString& name, const QVariantMap& wide,
                                const QVariantMap& narrow = {}) {
    return {{"name", name},
            {"icon-large", name + "-large"},
            {"icon-small", name + "-small"},
            {"16:9", wide},
            {"4:3", narrow.isEmpty() ? wide : narrow}};
}
