Creator "igraph version 0.10.2 Thu Dec 17 05:47:18 2026"
Version 1
graph
[
  directed 0
  node
  [
    id 0
    name "Amsterdam"
  ]
  node
  [
    id 1
    name "Brussels"
  ]
  node
  [
    id 2
    name "Paris"
  ]
  node
  [
    id 3
    name "Frankfurt"
  ]
  node
  [
    id 4
    name "Zurich"
  ]
  node
  [
    id 5
    name "Vienna"
  ]
  node
  [
    id 6
    name "Prague"
  ]
  node
  [
    id 7
    name "Junction 7"
  ]
  edge
  [
    source 1
    target 0
    rate 0.0002
    weight 0.0002
  ]
  edge
  [
    source 1
    target 0
    rate 0.00035
    weight 0.00035
  ]
  edge
  [
    source 2
    target 1
    rate 0.00015
    weight 0.00015
  ]
  edge
  [
    source 3
    target 0
    rate 0.00025
    weight 0.00025
  ]
  edge
  [
    source 4
    target 2
    rate 0.0004
    weight 0.0004
  ]
  edge
  [
    source 4
    target 3
    rate 0.0001
    weight 0.0001
  ]
  edge
  [
    source 6
    target 3
    rate 0.0003
    weight 0.0003
  ]
  edge
  [
    source 5
    target 4
    rate 0.00022
    weight 0.00022
  ]
  edge
  [
    source 6
    target 5
    rate 0.00012
    weight 0.00012
  ]
  edge
  [
    source 7
    target 3
    rate 5e-05
    weight 5e-05
  ]
  edge
  [
    source 7
    target 5
    rate 6e-05
    weight 6e-05
  ]
]
