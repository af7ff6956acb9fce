#pragma once
// The program's own title ("Zelkor客户关系管理软件"), which captions and the
// about box show. It is kept here rather than in Qt's application display
// name, since the desktop platform appends that name to every window title
// and the system's windows show exactly the captions they are given.

#include <QString>

namespace zelkor {

void SetApplicationTitle(const QString &title);
QString ApplicationTitle();

} // namespace zelkor
