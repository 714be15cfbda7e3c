route add 1.2.3.4 masK 255.255.255.0
route add 1.2.3.4 maſk 255.255.255.0
route add 5.6.7.8 masK 255.255.0.0
route add 1é2.3.4 mask 1.2.3.4
