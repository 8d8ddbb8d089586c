good1 = one
  indented garbage line
good2 = two
}
.attr = stray attribute
[variant] stray
*[default] stray
  = indented equals
good3 = three
bad = { $x
    still inside
  and more
good4 = four
-
-bad-term
good5 = five
    é ñ 日本 text with non-ASCII
bad-unicode = { "日本\x" }
good6 = six
