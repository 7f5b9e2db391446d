#pragma once

#include <QObject>
#include <QString>

/**
 * The application's one look: white backgrounds, flat grey buttons, a pink accent and image
 * indicators, with every size in the sheet scaled for the screen.
 */
class MyStyleSheets : public QObject
{
    Q_OBJECT
public:
    /**
     * The complete application style sheet for a scale factor (1.0, 1.25, 1.5 or 1.75). Sizes
     * are design sizes times the factor, truncated toward zero. The image urls name resources
     * that src/resources compiles in (Q_INIT_RESOURCE(resources) must have run).
     */
    static QString buildStyleSheet(float scale);
};
