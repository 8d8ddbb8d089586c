plural = { $n ->
    [one] uno
   *[other] muchos
}
numeric = { $n ->
    [0] cero
    [1] uno
   *[other] otros { $n }
} trailing text
string-sel = { $g ->
    [masculine] él
    [feminine] ella
   *[other] elle
}
nested = { $a ->
   *[x] { $b ->
        [y] xy
       *[z] xz
    }
}
no-default = { $n ->
    [one] uno
    [other] otros
}
two-defaults = { $n ->
   *[one] uno
   *[other] otros
}
no-variants = { $n ->
}
msg-selector = { simple ->
   *[x] x
}
msg-attr-selector = { simple.attr ->
   *[x] x
}
term-selector = { -brand ->
   *[x] x
}
term-attr-selector = { -brand.gender ->
    [f] ella
   *[m] él
}
placeable-selector = { { $n } ->
   *[x] x
}
literal-selector = { 1 ->
    [one] uno
   *[other] otros
}
arrow-no-newline = { $n -> *[x] x }
empty-variant = { $n ->
   *[x]
}
bad-key = { $n ->
   *[ ] x
}
spaced-key = { $n ->
    [ one ] uno
   *[  other  ] otros
}
after = ok
