#pragma once

#include <QString>

/// The first letters of the pinyin of the Chinese characters of @p text,
/// looked up through their code page 936 codes ("张三" → "ZS"); other
/// characters are kept as they are ("舞蹈(初级)" → "WD(CJ)", "珺" unchanged).
QString GetPinyinInitials(const QString& text);

/// True when @p text may be typed initials: ASCII letters and digits only
/// ("zs", "YYA1"). Searches look for only such texts in the initials of
/// names; a Chinese text is found in the names themselves.
bool IsInitialsText(const QString& text);
