#pragma once

#include <QList>
#include <QString>

// A kind of item that a drop target accepts.
struct FileType {
    QString Name;
    QString Extensions; // with their dots, separated by ";"
    QString MacType;
    QString MacCreator;
};

// The nine file types that the drop targets name. Built once at start-up; each getter returns the
// same object at every call, and nothing before Initialize().
namespace FileTypes {
void Initialize();
const FileType* SpecialAny();
const FileType* SpecialFolder();
const FileType* Png();
const FileType* Jpeg();
const FileType* ImageTiff();
const FileType* ImageXBmp();
const FileType* ImageXPng();
const FileType* ImageXTiff();
const FileType* ImagePdf();

// Whether an existing item at this path is of one of the types: SpecialAny takes any item,
// SpecialFolder a folder, the others a file whose extension they list (in any case).
bool Matches(const QList<const FileType*>& types, const QString& path);
} // namespace FileTypes
