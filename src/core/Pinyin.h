#pragma once

#include <QString>

/// The first letters of the pinyin of the Chinese characters of @p text,
/// looked up through their code page 936 codes ("张三" → "ZS"); other
/// characters are kept as they are ("舞蹈(初级)" → "WD(CJ)", "珺" unchanged).
QString GetPinyinInitials(const QString& text);
