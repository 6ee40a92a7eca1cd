#pragma once

#include "MorvaskError.h"

#include <QHash>
#include <QString>
#include <QStringList>

// An ordered dictionary from text keys to text values, in insertion order.
// Adding refuses a key that differs from a stored one only in letter case; every lookup compares exactly.
// Errors are thrown as MorvaskError with source "MyDictionary".
class MyDictionary
{
public:
    // Throws 457 when the key is already present, ignoring letter case.
    void Add(const QString& key, const QString& value);
    bool Exists(const QString& key) const;
    // Empty when no key matches.
    QString Item(const QString& key) const;
    // position counts from 1; throws 9 when out of range.
    QString Key(int position) const;
    QStringList Keys() const { return m_keys; }
    QStringList Items() const { return m_values; }
    int Count() const { return static_cast<int>(m_keys.size()); }
    // Throws -2147221404 when no key matches.
    void Remove(const QString& key);
    void RemoveAll();

    static constexpr long kErrDuplicateKey = ErrorNumber::kDuplicateKey;
    static constexpr long kErrSubscript = ErrorNumber::kSubscript;
    static constexpr long kErrKeyNotFound = ErrorNumber::kKeyNotFound;

private:
    QStringList m_keys;
    QStringList m_values;
    // Case-folded key -> the key as stored, so Add and Exists need no scan.
    QHash<QString, QString> m_folded;
};
