/*
 * Wraps a problem-finding function as a QValidator: a problem makes the text Intermediate, never
 * Invalid.
 */
#include "ItemNameValidator.h"

ItemNameValidator::ItemNameValidator(ProblemOf problemOf, QObject* parent)
    : QValidator(parent)
    , m_problemOf(std::move(problemOf))
{
}

QValidator::State ItemNameValidator::validate(QString& input, int&) const
{
    return m_problemOf(input) ? Intermediate : Acceptable;
}

std::optional<QString> ItemNameValidator::shownProblem(const QString& input) const
{
    // Empty input shows nothing, even though validate may still rate it Intermediate.
    if (input.isEmpty())
        return std::nullopt;
    return m_problemOf(input);
}
