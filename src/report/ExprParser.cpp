/*
 * Turns an expression string into a Node tree by recursive descent with one token of lookahead.
 * The Parser constructor reads the first token. Each precedence level then inspects m_tok,
 * consumes it with advance() and builds nodes whose begin/end record source spans. Any failure
 * goes through fail(), which records the first message with a 1-based character position and
 * returns nullptr; each level passes a null child upward, and parse() turns a recorded error into
 * a null result. Nesting is bounded twice: by a level counter that brackets, call arguments, signs
 * and "not" raise, and by the depth stored in every node.
 */
#include "report/ExprParser.h"

#include <cctype>
#include <cmath>

namespace report::detail {

namespace {

// One lexical token; begin and end are character offsets into the source, end one past the token's
// last character.
struct Token
{
    enum Type
    {
        End,
        Number,
        String,
        Ident,
        Quoted, ///< "field name"
        Op,
        Angle,  ///< <dataSet."field"> or <Variable>, text is what is inside
        Error,
    } type = End;
    // For Op the operator, for String the decoded text, for Ident/Quoted/Angle the name; for Error
    // the message that parsePrimary hands to fail().
    QString text;
    double number = 0;
    int begin = 0;
    int end = 0;
};

// Any Unicode letter may start a name, so non-ASCII field and variable names lex as identifiers.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Parser
{
public:
    // Only a reference to source is kept, so the string must outlive the parser; the first token
    // is read here so every parse level can start by looking at m_tok.
    explicit Parser(const QString& source) : m_s(source) { advance(); }

    std::unique_ptr<Node> parse(QString* error)
    {
        std::unique_ptr<Node> root = parseOr(0);
        // Tokens left after a complete expression are an error rather than ignored: "1 2" parses 1
        // and then fails on 2.
        if (root && m_tok.type != Token::End)
            fail(QStringLiteral("多余的内容"));
        // The recorded error decides, not root: once fail() has run, whatever tree came back is
        // dropped.
        if (!m_error.isEmpty()) {
            *error = m_error;
            return nullptr;
        }
        return root;
    }

private:
    const QString& m_s;
    int m_pos = 0;
    Token m_tok;
    QString m_error;

    std::unique_ptr<Node> fail(const QString& what)
    {
        // Only the first failure is kept. The position is that of the current token, 1-based: a
        // token at offset 4 is reported as character 5.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1（第 %2 个字符）").arg(what).arg(m_tok.begin + 1);
        return nullptr;
    }

    // ---- tokens ----

    void advance()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        // A fresh Token clears the text and number left by the previous token; type stays End when
        // the input is exhausted.
        m_tok = Token();
        m_tok.begin = m_pos;
        if (m_pos >= m_s.size()) {
            m_tok.end = m_pos;
            return;
        }
        const QChar c = m_s[m_pos];
        // Only ASCII digits start a number; other Unicode digits are not letters either, so they
        // reach readOp and become an error token.
        if (c.isDigit() && c.unicode() < 128)
            readNumber();
        else if (c == u'$')
            readHex();
        else if (c == u'\'' || c == u'#')
            readString();
        else if (c == u'"')
            readQuoted();
        else if (isIdentStart(c))
            readIdent();
        else if (c == u'<' && angleAhead())
            readAngle();
        else
            readOp();
        // The reader has moved m_pos past the token, so this closes its span.
        m_tok.end = m_pos;
    }

    // A fraction is taken only when a digit follows the dot, and an exponent only when digits
    // follow e and its optional sign. "1.e5" therefore lexes as 1, then '.', then the identifier
    // e5, and "2e+" as 2 followed by e and '+'.
    void readNumber()
    {
        const int start = m_pos;
        auto digits = [&] {
            while (m_pos < m_s.size() && m_s[m_pos].unicode() < 128 && m_s[m_pos].isDigit())
                ++m_pos;
        };
        digits();
        if (m_pos + 1 < m_s.size() && m_s[m_pos] == u'.' && m_s[m_pos + 1].isDigit()) {
            ++m_pos;
            digits();
        }
        if (m_pos < m_s.size() && (m_s[m_pos] == u'e' || m_s[m_pos] == u'E')) {
            int p = m_pos + 1;
            if (p < m_s.size() && (m_s[p] == u'+' || m_s[p] == u'-'))
                ++p;
            if (p < m_s.size() && m_s[p].unicode() < 128 && m_s[p].isDigit()) {
                m_pos = p;
                digits();
            }
        }
        bool ok = false;
        m_tok.number = m_s.mid(start, m_pos - start).toDouble(&ok);
        // A conversion failure or an infinite result such as 1e999 yields an Error token.
        m_tok.type = ok && std::isfinite(m_tok.number) ? Token::Number : Token::Error;
        // Set unconditionally; the text matters only when the type is Error.
        m_tok.text = QStringLiteral("数字超出范围");
    }

    void readHex()
    {
        // '$' followed by at most 16 hex digits, e.g. "$FF" is 255; a bare '$' leaves an empty
        // string, which fails to convert and gives an Error token.
        const int start = ++m_pos;
        while (m_pos < m_s.size() && m_pos - start < 16 && isxdigit(m_s[m_pos].toLatin1()))
            ++m_pos;
        bool ok = false;
        m_tok.number = double(m_s.mid(start, m_pos - start).toULongLong(&ok, 16));
        m_tok.type = ok ? Token::Number : Token::Error;
        m_tok.text = QStringLiteral("十六进制数无效");
    }

    /// 'text' with '' for a quote, and #13 character codes, run together.
    void readString()
    {
        m_tok.type = Token::String;
        // Quoted pieces and #codes that follow each other with no space join into one token:
        // 'a'#13'b' gives a, character 13, b.
        while (m_pos < m_s.size() && (m_s[m_pos] == u'\'' || m_s[m_pos] == u'#')) {
            if (m_s[m_pos] == u'#') {
                const int start = ++m_pos;
                while (m_pos < m_s.size() && m_pos - start < 6 && m_s[m_pos].unicode() < 128 && m_s[m_pos].isDigit())
                    ++m_pos;
                const uint code = m_s.mid(start, m_pos - start).toUInt();
                // No digits, code 0 or a value above 0xFFFF is rejected; #65 gives 'A'.
                if (m_pos == start || code == 0 || code > 0xFFFF) {
                    m_tok = Token{Token::Error, QStringLiteral("字符代码无效")};
                    return;
                }
                m_tok.text += QChar(char16_t(code));
                continue;
            }
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size()) {
                    m_tok = Token{Token::Error, QStringLiteral("字符串缺少结尾的单引号")};
                    return;
                }
                if (m_s[m_pos] == u'\'') {
                    // A doubled quote inside the text stands for one quote: 'it''s' reads as it's.
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'\'') {
                        m_tok.text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                m_tok.text += m_s[m_pos++];
            }
        }
    }

    void readQuoted()
    {
        // Double-quoted names have no escape; the name runs to the next double quote.
        const int end = m_s.indexOf(u'"', m_pos + 1);
        if (end < 0) {
            m_tok = Token{Token::Error, QStringLiteral("字段名缺少结尾的双引号")};
            // Jumping to the end makes the token after the error End, so lexing stops there.
            m_pos = m_s.size();
            return;
        }
        m_tok.type = Token::Quoted;
        m_tok.text = m_s.mid(m_pos + 1, end - m_pos - 1);
        m_pos = end + 1;
    }

    void readIdent()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && isIdentPart(m_s[m_pos]))
            ++m_pos;
        // Keeps one trailing '#' in the identifier, so Page# is one Ident and not Page followed by
        // an error.
        if (m_pos < m_s.size() && m_s[m_pos] == u'#') // Page#, Line#, TotalPages#
            ++m_pos;
        m_tok.type = Token::Ident;
        m_tok.text = m_s.mid(start, m_pos - start);
    }

    /// A '<' opens a reference when a name follows and a '>' closes it
    /// (outside double quotes) before any operator character.
    bool angleAhead() const
    {
        // Decides between a reference and a less-than: "a<b>c" lexes <b> as an Angle token, while
        // "a < b" and "a<b and c>d" treat '<' as an operator because a space comes before any '>'.
        if (m_pos + 1 >= m_s.size() || !isIdentStart(m_s[m_pos + 1]))
            return false;
        return angleEnd() > 0;
    }

    int angleEnd() const
    {
        bool quoted = false;
        for (int i = m_pos + 1; i < m_s.size(); ++i) {
            const QChar c = m_s[i];
            // Inside double quotes, spaces, operators and '>' do not count, so <ds."net > gross">
            // is one reference.
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'>')
                return i;
            else if (!quoted && (c.isSpace() || QStringLiteral("<()[]',=+*/").contains(c)))
                return -1;
        }
        return -1;
    }

    void readAngle()
    {
        // angleAhead already found a closing '>', so end is positive here.
        const int end = angleEnd();
        m_tok.type = Token::Angle;
        m_tok.text = m_s.mid(m_pos + 1, end - m_pos - 1).trimmed();
        m_pos = end + 1;
    }

    void readOp()
    {
        // Two-character operators are tried first so "<=" is not split into '<' and '='.
        static const char* const two[] = {"<>", "<=", ">="};
        for (const char* op : two) {
            if (m_s.mid(m_pos, 2) == QLatin1String(op)) {
                m_tok.type = Token::Op;
                m_tok.text = QLatin1String(op);
                m_pos += 2;
                return;
            }
        }
        const QChar c = m_s[m_pos];
        if (QStringLiteral("+-*/=<>(),.[]").contains(c)) {
            m_tok.type = Token::Op;
            m_tok.text = c;
            ++m_pos;
            return;
        }
        // The bad character is consumed so the Error token has a span; parsePrimary reports its
        // message.
        m_tok = Token{Token::Error, QStringLiteral("无法识别的字符 %1").arg(c)};
        ++m_pos;
    }

    bool isOp(const char* op) const { return m_tok.type == Token::Op && m_tok.text == QLatin1String(op); }
    bool isWord(const char* word) const
    {
        // Keywords match whole identifiers in any case: AND, And and and are all the same word.
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // ---- tree ----

    std::unique_ptr<Node> makeNode(Node::Kind kind, int begin)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->begin = begin;
        return n;
    }

    // Builds a Unary node (b null) or a Binary node spanning from a to b; a null operand means
    // fail() has already run. Depth is one more than the deeper child, so left-nested chains grow
    // by one per operator: a+b+c has depth 3, and a chain of 101 operands exceeds kMaxDepth.
    std::unique_ptr<Node> combine(Node::Kind kind, const QString& op, std::unique_ptr<Node> a,
                                  std::unique_ptr<Node> b)
    {
        if (!a || (!b && kind == Node::Binary))
            return nullptr;
        auto n = makeNode(kind, a->begin);
        n->text = op;
        n->depth = a->depth + 1;
        n->end = a->end;
        if (b) {
            n->depth = qMax(n->depth, b->depth + 1);
            n->end = b->end;
        }
        n->args.push_back(std::move(a));
        if (b)
            n->args.push_back(std::move(b));
        if (n->depth > kMaxDepth)
            return fail(QStringLiteral("表达式嵌套过深"));
        return n;
    }

    // Moves a unary node's start back to its operator, since combine starts it at the operand.
    static std::unique_ptr<Node> startAt(int begin, std::unique_ptr<Node> node)
    {
        if (node)
            node->begin = begin;
        return node;
    }

    // Precedence, loosest first: or/xor, and, not, comparisons, + -, * / div mod,
    // signs. Comparisons bind tighter than and/or so that "a = 1 and b = 2"
    // means what it says.
    std::unique_ptr<Node> parseOr(int level)
    {
        // Only the level, not the node count, is checked here; long flat chains are bounded by the
        // depth test in combine.
        if (level > kMaxDepth)
            return fail(QStringLiteral("表达式嵌套过深"));
        std::unique_ptr<Node> left = parseAnd(level);
        while (left && (isWord("or") || isWord("xor"))) {
            // Lowercased so the node text is "or" or "xor" however it was written.
            const QString op = m_tok.text.toLower();
            advance();
            left = combine(Node::Binary, op, std::move(left), parseAnd(level));
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd(int level)
    {
        std::unique_ptr<Node> left = parseNot(level);
        while (left && isWord("and")) {
            advance();
            left = combine(Node::Binary, QStringLiteral("and"), std::move(left), parseNot(level));
        }
        return left;
    }

    std::unique_ptr<Node> parseNot(int level)
    {
        // A "not" at this level takes a whole comparison: "not a = 1" means not (a = 1). Each
        // further "not" raises the level, so a long run of them hits the depth limit.
        if (isWord("not")) {
            const int begin = m_tok.begin;
            advance();
            if (level > kMaxDepth)
                return fail(QStringLiteral("表达式嵌套过深"));
            return startAt(begin, combine(Node::Unary, QStringLiteral("not"), parseNot(level + 1), nullptr));
        }
        return parseCompare(level);
    }

    std::unique_ptr<Node> parseCompare(int level)
    {
        std::unique_ptr<Node> left = parseAdd(level);
        // The loop makes comparisons left-associative: a < b < c parses as (a < b) < c.
        while (left && (isOp("=") || isOp("<>") || isOp("<") || isOp(">") || isOp("<=") || isOp(">="))) {
            const QString op = m_tok.text;
            advance();
            left = combine(Node::Binary, op, std::move(left), parseAdd(level));
        }
        return left;
    }

    std::unique_ptr<Node> parseAdd(int level)
    {
        std::unique_ptr<Node> left = parseMul(level);
        while (left && (isOp("+") || isOp("-"))) {
            const QString op = m_tok.text;
            advance();
            left = combine(Node::Binary, op, std::move(left), parseMul(level));
        }
        return left;
    }

    std::unique_ptr<Node> parseMul(int level)
    {
        std::unique_ptr<Node> left = parseUnary(level);
        while (left && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
            // Lowercased so "DIV" and "Mod" reach the evaluator as "div" and "mod".
            const QString op = m_tok.text.toLower();
            advance();
            left = combine(Node::Binary, op, std::move(left), parseUnary(level));
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary(int level)
    {
        // Signs bind tighter than * and /: -2*3 is (-2)*3, and --x nests two Unary nodes.
        if (isOp("-") || isOp("+")) {
            const QString op = m_tok.text;
            const int begin = m_tok.begin;
            advance();
            if (level > kMaxDepth)
                return fail(QStringLiteral("表达式嵌套过深"));
            return startAt(begin, combine(Node::Unary, op, parseUnary(level + 1), nullptr));
        }
        // A "not" after an arithmetic operator restarts at the not level and takes the comparison
        // after it: 1 + not a = b parses as 1 + (not (a = b)).
        if (isWord("not"))
            return parseNot(level + 1);
        return parsePrimary(level);
    }

    std::unique_ptr<Node> parsePrimary(int level)
    {
        if (level > kMaxDepth)
            return fail(QStringLiteral("表达式嵌套过深"));
        // Copied because advance() overwrites m_tok.
        const Token tok = m_tok;
        switch (tok.type) {
        case Token::Number: {
            auto n = makeNode(Node::Number, tok.begin);
            n->number = tok.number;
            n->end = tok.end;
            advance();
            return n;
        }
        case Token::String: {
            auto n = makeNode(Node::String, tok.begin);
            n->text = tok.text;
            n->end = tok.end;
            advance();
            return n;
        }
        case Token::Angle:
            advance();
            return reference(tok);
        case Token::Ident:
            return identifier(level);
        case Token::Op:
            if (tok.text == u'(' || tok.text == u'[')
                return group(level, tok.text == u'(' ? ")" : "]");
            // Any other operator cannot start an operand, e.g. "* 2".
            return fail(QStringLiteral("此处不应有 %1").arg(tok.text));
        case Token::Error:
            return fail(tok.text);
        case Token::Quoted:
            // A bare "field" is rejected; a quoted name is valid only after a data set and a dot.
            return fail(QStringLiteral("字段名前缺少数据集"));
        case Token::End:
            break;
        }
        return fail(QStringLiteral("表达式不完整"));
    }

    std::unique_ptr<Node> group(int level, const char* close)
    {
        const int begin = m_tok.begin;
        advance();
        // The group's contents parse from the loosest level again, one level deeper.
        std::unique_ptr<Node> inner = parseOr(level + 1);
        if (!inner)
            return nullptr;
        if (!isOp(close))
            return fail(QStringLiteral("缺少 %1").arg(QLatin1String(close)));
        // The span takes in the brackets: an aggregate hands its argument on as text.
        inner->begin = begin;
        // Example: "(a+b)" at offset 0 gets the span 0 to 5, brackets included.
        inner->end = m_tok.end;
        advance();
        return inner;
    }

    /// <dataSet."field">, <dataSet.field> or <Variable>.
    std::unique_ptr<Node> reference(const Token& tok)
    {
        const QString inner = tok.text;
        const qsizetype dot = inner.indexOf(u'.');
        // A dot splits data set from field only when the part before it has no double quote:
        // <ds."a.b"> gives data set ds and field a.b, while <"x".y> and <Var> become Names with
        // the whole inner text.
        if (dot > 0 && !inner.left(dot).contains(u'"')) {
            auto n = makeNode(Node::Field, tok.begin);
            n->text = inner.left(dot).trimmed();
            n->field = inner.mid(dot + 1).trimmed();
            // Surrounding quotes are stripped only when both are present.
            if (n->field.size() >= 2 && n->field.startsWith(u'"') && n->field.endsWith(u'"'))
                n->field = n->field.mid(1, n->field.size() - 2);
            n->end = tok.end;
            return n;
        }
        auto n = makeNode(Node::Name, tok.begin);
        n->text = inner;
        n->end = tok.end;
        return n;
    }

    std::unique_ptr<Node> identifier(int level)
    {
        const Token tok = m_tok;
        advance();
        // ds.field and ds."field" both give a Field node; the field token may be an identifier or
        // a quoted name.
        if (isOp(".")) {
            advance();
            if (m_tok.type != Token::Quoted && m_tok.type != Token::Ident)
                return fail(QStringLiteral("%1. 之后缺少字段名").arg(tok.text));
            auto n = makeNode(Node::Field, tok.begin);
            n->text = tok.text;
            n->field = m_tok.text;
            n->end = m_tok.end;
            advance();
            return n;
        }
        // A name without '(' is a variable or niladic function; the following token stays
        // unconsumed for the caller.
        if (!isOp("(")) {
            auto n = makeNode(Node::Name, tok.begin);
            n->text = tok.text;
            n->end = tok.end;
            return n;
        }
        advance();
        auto call = makeNode(Node::Call, tok.begin);
        call->text = tok.text;
        // An empty list, f(), is allowed; otherwise arguments are full expressions separated by
        // commas.
        if (!isOp(")")) {
            for (;;) {
                std::unique_ptr<Node> arg = parseOr(level + 1);
                if (!arg)
                    return nullptr;
                call->depth = qMax(call->depth, arg->depth + 1);
                call->args.push_back(std::move(arg));
                // The 65th argument fails.
                if (call->args.size() > 64)
                    return fail(QStringLiteral("参数过多"));
                if (!isOp(","))
                    break;
                advance();
            }
        }
        // Reached with a missing ')', e.g. "f(1 2)" stops after 1 and fails here.
        if (!isOp(")"))
            return fail(QStringLiteral("%1( 缺少 )").arg(tok.text));
        call->end = m_tok.end;
        advance();
        // The call's depth comes from its deepest argument, so deep arguments are rejected even
        // when every level check passed.
        if (call->depth > kMaxDepth)
            return fail(QStringLiteral("表达式嵌套过深"));
        return call;
    }
};

} // namespace

std::unique_ptr<Node> parseExpression(const QString& source, QString* error)
{
    // Overlong or blank input is rejected before any lexing; 4096 characters are still accepted.
    if (source.size() > kMaxExpressionLength) {
        *error = QStringLiteral("表达式过长（%1 个字符）").arg(source.size());
        return nullptr;
    }
    if (source.trimmed().isEmpty()) {
        *error = QStringLiteral("表达式为空");
        return nullptr;
    }
    Parser parser(source);
    return parser.parse(error);
}

} // namespace report::detail
