block =
    first line
    second line
inline = first
    second
      third deeper
blank-lines =
    para one

    para two


    para three
placeable-start =
{ $x } unindented placeable
    continued
special-chars =
    text
    [not a variant]
after-special = ok
stars =
    line
    *not a default
dots =
    value
    .attr = an attribute
trailing =
    text with trailing spaces   
    
next = ok
