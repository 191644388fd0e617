#pragma once

#include <QStringList>

// The settings database's tables, exactly as they are created.
namespace Schema {
inline constexpr const char* kCreateStatements[] = {
    "create table System1 (ID Integer NOT NULL PRIMARY KEY,a01a Text,a01b Text,a02 Text,a03 Text,a04 "
    "Text,a05 "
    "Text,a06 Text,a07 Text,a08 Text,a09 Text,a10 Text,a11 Text,a12 Text,a13 Text,a14 Text,a15 Text,a16 "
    "Text,a17 "
    "Text,a18 Text,a19 Text,a20 Text,a21 Text,a21a Text,a22 Text,a23 Text,a24 Text,a25 Text,a26 Text,a27 "
    "Text,a28 "
    "Text,a29 Text,a30 Text,a31 Text,a32 Text,a33 Text,a34 Text,a35 Text,a36 Text,a37 Text,a38 Text,a39 "
    "Text,theDate Date,theTime Timestamp)",
    "create table System2 (ID Integer NOT NULL PRIMARY KEY,c01 Text,c01Num Text,c02 Text,c02Num Text,c03 "
    "Text,c03Num Text,c04 Text,c04Num Text,c05 Text,c05Num Text,c06 Text,c06Num Text,c07 Text,c07Num "
    "Text,c08 "
    "Text,c08Num Text,c09 Text,c09Num Text,c10 Text,c10Num Text,c11 Text,c11Num Text,c12 Text,c12Num "
    "Text,c13 "
    "Text,c13Num Text,c14 Text,c14Num Text,c15 Text,c15Num Text,c16 Text,c16Num Text,c17 Text,c17Num "
    "Text,c18 "
    "Text,c18Num Text,c19 Text,c19Num Text,theDate Date,theTime Timestamp)",
    "create table xFolders (ID Integer NOT NULL PRIMARY KEY,f1 Text, f2 Text, fName Text, fAddress Text, "
    "fEnable "
    "Text, theDate Date, theTime Timestamp)",
    "create table xApps (ID Integer NOT NULL PRIMARY KEY,a1 Text, a2 Text, aName Text, aAddress Text, "
    "aEnable "
    "Text, theDate Date, theTime Timestamp)",
    "create table xLabels (ID Integer NOT NULL PRIMARY KEY,l1 Text, l2 Text, lName Text, lAddress Text, "
    "lEnable "
    "Text, lColor Text, theDate Date, theTime Timestamp)",
    "create table myApps (ID Integer NOT NULL PRIMARY KEY,f01 Text,f01Num Text,f02 Text,f02Num Text,f03 "
    "Text,f03Num Text,f04 Text,f04Num Text,f05 Text,f05Num Text,f06 Text,f06Num Text,f07 Text,f07Num "
    "Text,f08 "
    "Text,f08Num Text,f09 Text,f09Num Text,f10 Text,f10Num Text,f11 Text,f11Num Text,f12 Text,f12Num "
    "Text,f13 "
    "Text,f13Num Text,f14 Text,f14Num Text,f15 Text,f15Num Text,f16 Text,f16Num Text,f17 Text,f17Num "
    "Text,f18 "
    "Text,f18Num Text,f19 Text,f19Num Text,theDate Date,theTime Timestamp)",
    "create table xURLs (ID Integer NOT NULL PRIMARY KEY,u1 Text, u2 Text, uName Text, uAddress Text, "
    "uEnable "
    "Text, theDate Date, theTime Timestamp)",
};

struct Table {
    QString name;
    QStringList columns; // ID first, theDate and theTime last
};
// The seven tables and their columns, as the statements above create them.
const QList<Table>& Tables();

// The 41 data columns of System1: a01a, a01b, a02 .. a21, a21a, a22 .. a39.
QStringList System1Columns();
// The 38 data columns x01, x01Num .. x19, x19Num of System2 (c) and myApps (f).
QStringList PairedColumns(QChar letter);
} // namespace Schema
