graph [
  multigraph 1
  node [
    id 0
    label "Amsterdam"
    Latitude 52.37
    Longitude 4.89
  ]
  node [
    id 1
    label "Brussels"
    Latitude 50.85
    Longitude 4.35
  ]
  node [
    id 2
    label "Paris"
    Latitude 48.86
    Longitude 2.35
  ]
  node [
    id 3
    label "Frankfurt"
    Latitude 50.11
    Longitude 8.68
  ]
  node [
    id 4
    label "Zurich"
    Latitude 47.38
    Longitude 8.54
  ]
  node [
    id 5
    label "Vienna"
    Latitude 48.21
    Longitude 16.37
  ]
  node [
    id 6
    label "Prague"
    Latitude 50.08
    Longitude 14.44
  ]
  node [
    id 7
    label "Junction 7"
  ]
  edge [
    source 0
    target 1
    key 0
    rate 0.0002
  ]
  edge [
    source 0
    target 1
    key 1
    rate 0.00035
  ]
  edge [
    source 0
    target 3
    key 0
    rate 0.00025
  ]
  edge [
    source 1
    target 2
    key 0
    rate 0.00015
  ]
  edge [
    source 2
    target 4
    key 0
    rate 0.0004
  ]
  edge [
    source 3
    target 4
    key 0
    rate 0.0001
  ]
  edge [
    source 3
    target 6
    key 0
    rate 0.0003
  ]
  edge [
    source 3
    target 7
    key 0
    rate 5.E-05
  ]
  edge [
    source 4
    target 5
    key 0
    rate 0.00022
  ]
  edge [
    source 5
    target 6
    key 0
    rate 0.00012
  ]
  edge [
    source 5
    target 7
    key 0
    rate 6.E-05
  ]
]
