#pragma once

#include "receive/textstyle.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QVector>

/**
 * The styled stretches of the receive area's text (a device's colours, highlight rules), kept
 * per paragraph piece beside its text rather than in the document's own formats: the text goes
 * in as plain as ever, one insertion per piece, and a piece's styles reach its layout only when
 * it is about to be shown (apply(), applyAtEnd()), as additional formats of its layout. A flood of
 * coloured text thus costs about what plain text does, however often its colour changes.
 * GUI thread.
 */
namespace RecvBlockStyles {

/** Gives the characters [from, from + length) of block style (after those it has). */
void add(QTextBlock block, int from, int length, const TextStyle &style);
/** The block's stretches, positions in the block. */
QVector<StyledRange> of(const QTextBlock &block);
/** Replaces the block's stretches. */
void set(QTextBlock block, const QVector<StyledRange> &ranges);
/** The block lost its first n characters. */
void dropFront(QTextBlock block, int n);
/** Hands the block's styles to its layout, if not done yet; true when it did. */
bool apply(QTextBlock block);
/**
 * Inside an edit of the document: hands their styles to the pieces at its end that the widget
 * lays out first when the edit ends (it measures the last screenful from the bottom up), at most
 * count of them. Pieces from changedFrom on are laid out again by the edit anyway.
 */
void applyAtEnd(const QTextDocument *document, int changedFrom, int count);
/** The format of the character at position as it shows: its own, with its stretch's style. */
QTextCharFormat formatAt(const QTextDocument *document, int position);
/** What a style adds to the text's format. */
QTextCharFormat formatOf(const TextStyle &style);

} // namespace RecvBlockStyles
