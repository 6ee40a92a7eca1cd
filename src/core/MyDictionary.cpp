/*
 * Keeps keys and values in two parallel lists indexed by position, with a hash of case-folded keys
 * that guards against duplicates differing only in case.
 */
#include "MyDictionary.h"

#include "MorvaskError.h"

namespace {
const QString kSource = QStringLiteral("MyDictionary");
}

void MyDictionary::Add(const QString& key, const QString& value)
{
    const QString folded = key.toCaseFolded();
    if (m_folded.contains(folded))
        throw MorvaskError(
            kErrDuplicateKey, kSource,
            QStringLiteral("This key is already associated with an element of this collection"));
    m_folded.insert(folded, key);
    m_keys.append(key);
    m_values.append(value);
}

bool MyDictionary::Exists(const QString& key) const
{
    const auto it = m_folded.constFind(key.toCaseFolded());
    // The folded hit must also equal the stored key exactly: with "Abc" stored, Exists("abc") is
    // false.
    return it != m_folded.cend() && *it == key;
}

QString MyDictionary::Item(const QString& key) const
{
    if (!Exists(key))
        return QString();
    // indexOf compares exactly, and Exists has just confirmed an exact match, so the index is
    // found.
    return m_values.at(m_keys.indexOf(key));
}

QString MyDictionary::Key(int position) const
{
    // Positions are 1-based: Key(1) returns the first stored key.
    if (position < 1 || position > m_keys.size())
        throw MorvaskError(kErrSubscript, kSource, QStringLiteral("Subscript out of range"));
    return m_keys.at(position - 1);
}

void MyDictionary::Remove(const QString& key)
{
    if (!Exists(key))
        throw MorvaskError(kErrKeyNotFound, kSource, QStringLiteral("Key not found in MyDictionary object."));
    const qsizetype i = m_keys.indexOf(key);
    m_keys.removeAt(i);
    m_values.removeAt(i);
    // Removing the folded entry as well lets a key differing only in case be added afterwards.
    m_folded.remove(key.toCaseFolded());
}

void MyDictionary::RemoveAll()
{
    m_keys.clear();
    m_values.clear();
    m_folded.clear();
}
