Creator "seed"
graph [
  directed 1
  node [ id 0 label "a" rate "1e-4" ]
  node [ id 1 graphics [ x 1.5 y 2 ] ]
  edge [ source 0 target 1 rate 2e-4 ]
  edge [ source 1 target 1 ]
]
